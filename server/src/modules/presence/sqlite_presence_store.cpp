/*
 * Writes the shown presence of a batch of people in one SQLite transaction and answers the rows
 * that changed, in the order given.
 */
#include "modules/presence/sqlite_presence_store.h"

namespace korvel::presence {

std::vector<PresenceChange> SqlitePresenceStore::show(const std::vector<Connectedness>& people) {
    // Taken before the transaction opens and held past its commit, since the calls share one
    // connection.
    std::lock_guard lock(mutex_);
    std::vector<PresenceChange> changes;
    storage::SqliteTransaction transaction(db_);
    for (const auto& [user_id, connected] : people) {
        auto query = db_.prepare(
            "UPDATE users SET presence = CASE WHEN ?1 THEN chosen_presence ELSE 'offline' END "
            "WHERE id = ?2 AND presence IS NOT (CASE WHEN ?1 THEN chosen_presence ELSE 'offline' END) "
            "RETURNING presence, status_text");
        if (!query.bind(1, std::int64_t{connected}).bind(2, user_id).step()) continue;
        changes.push_back(
            {.user_id = user_id, .shown = {.status = query.text_at(0), .status_text = query.text_at(1)}});
        query.run();
    }
    transaction.commit();
    return changes;
}

}  // namespace korvel::presence
