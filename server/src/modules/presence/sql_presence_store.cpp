#include "modules/presence/sql_presence_store.h"

namespace korvel::presence {

std::vector<PresenceChange> SqlPresenceStore::show(const std::vector<Connectedness>& people) {
    return db_.write([&](storage::Connection& connection) {
        std::vector<PresenceChange> changes;
        for (const auto& [user_id, connected] : people) {
            auto query =
                connection.prepare(connected ? "UPDATE users SET presence = chosen_presence"
                                               " WHERE id = ? AND presence IS DISTINCT FROM chosen_presence"
                                               " RETURNING presence, status_text"
                                             : "UPDATE users SET presence = 'offline'"
                                               " WHERE id = ? AND presence IS DISTINCT FROM 'offline'"
                                               " RETURNING presence, status_text");
            if (!query.bind(1, user_id).step()) continue;
            changes.push_back(
                {.user_id = user_id, .shown = {.status = query.text_at(0), .status_text = query.text_at(1)}});
            query.run();
        }
        return changes;
    });
}

}  // namespace korvel::presence
