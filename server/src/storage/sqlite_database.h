#pragma once

#include <filesystem>

#include "storage/database.h"

namespace korvel::storage {

// The database in one SQLite file: WAL journal (readers never wait for the writer), a busy timeout for
// writers, foreign keys on, and each connection's prepared statements kept for reuse.
class SqliteDatabase final : public Database {
  public:
    SqliteDatabase(std::filesystem::path file, std::size_t max_connections);

    Engine engine() const override { return Engine::sqlite; }

  protected:
    std::unique_ptr<Connection> open_connection() override;

  private:
    std::filesystem::path file_;
};

}  // namespace korvel::storage
