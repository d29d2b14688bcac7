#pragma once

#include <filesystem>
#include <mutex>
#include <stop_token>
#include <thread>

#include "storage/database.h"

namespace korvel::storage {

// The database in one SQLite file: WAL journal (readers never wait for the writer), a busy timeout for
// writers, foreign keys on, and each connection's prepared statements kept for reuse. The journal is copied
// into the file by a thread of its own: left to the connections, the commit that finds the journal full
// copies it and waits for the disk, and a request that writes pays tens of milliseconds for it now and then.
class SqliteDatabase final : public Database {
  public:
    SqliteDatabase(std::filesystem::path file, std::size_t max_connections);

    Engine engine() const override { return Engine::sqlite; }

  protected:
    std::unique_ptr<Connection> open_connection() override;

  private:
    void checkpoint_until(const std::stop_token& stop);

    std::filesystem::path file_;
    std::mutex writers_;
    std::jthread checkpointer_;  // last: stopped and joined before the rest goes
};

}  // namespace korvel::storage
