/*
 * Declares the presence store that works through the service's storage::Database, with one write
 * on it for each call.
 */
#pragma once

#include "modules/presence/presence_store.h"
#include "storage/database.h"

namespace korvel::presence {

// The presence kept with each person in the service's database.
class SqlPresenceStore final : public PresenceStore {
  public:
    explicit SqlPresenceStore(storage::Database& db) : db_(db) {}

    std::vector<PresenceChange> show(const std::vector<std::int64_t>& people, const OnlineOf& online,
                                     const std::unordered_set<std::int64_t>& chose) override;
    bool choose(std::int64_t user_id, const std::string& status,
                const std::optional<std::string>& status_text) override;

  private:
    // Not owned: the database must outlive this store.
    storage::Database& db_;
};

}  // namespace korvel::presence
