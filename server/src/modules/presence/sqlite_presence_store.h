#pragma once

#include <filesystem>
#include <mutex>

#include "modules/presence/presence_store.h"
#include "storage/sqlite_db.h"

namespace korvel::presence {

// Its own serialised connection to the service's database (whose schema is already up to date); the calls
// come from the blocking pool's threads.
class SqlitePresenceStore final : public PresenceStore {
  public:
    explicit SqlitePresenceStore(const std::filesystem::path& file) : db_(file) {}

    std::vector<PresenceChange> show(const std::vector<Connectedness>& people) override;

  private:
    std::mutex mutex_;
    storage::SqliteDb db_;
};

}  // namespace korvel::presence
