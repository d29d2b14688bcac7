/*
 * Turns a person coming online or going offline into one UPDATE of the users row and reads the
 * resulting presence from its RETURNING clause, under a mutex shared by all calls.
 */
#include "presence/sqlite_presence_store.h"

namespace korvel::presence {

PresenceState SqlitePresenceStore::come_online(std::int64_t user_id) {
    return update("UPDATE users SET presence = chosen_presence WHERE id = ? RETURNING presence, status_text",
                  user_id);
}

PresenceState SqlitePresenceStore::go_offline(std::int64_t user_id) {
    return update("UPDATE users SET presence = 'offline' WHERE id = ? RETURNING presence, status_text",
                  user_id);
}

PresenceState SqlitePresenceStore::update(std::string_view sql, std::int64_t user_id) {
    std::lock_guard lock(mutex_);
    auto query = db_.prepare(sql);
    // No row comes back for an id the table lacks; such a person is shown as offline.
    if (!query.bind(1, user_id).step()) return {.status = "offline", .status_text = ""};
    PresenceState state{.status = query.text_at(0), .status_text = query.text_at(1)};
    query.run();
    return state;
}

}  // namespace korvel::presence
