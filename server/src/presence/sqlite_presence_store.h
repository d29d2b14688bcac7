#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

#include "presence/presence_store.h"
#include "storage/sqlite_db.h"

namespace korvel::presence {

// Its own serialised connection to the service's database (whose schema is already up to date); the calls
// come from the blocking pool's threads.
class SqlitePresenceStore final : public PresenceStore {
  public:
    explicit SqlitePresenceStore(const std::filesystem::path& file) : db_(file) {}

    PresenceState come_online(std::int64_t user_id) override;
    PresenceState go_offline(std::int64_t user_id) override;

  private:
    PresenceState update(std::string_view sql, std::int64_t user_id);

    std::mutex mutex_;
    storage::SqliteDb db_;
};

}  // namespace korvel::presence
