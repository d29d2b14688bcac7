/*
 * Toggles one person's reaction to a message inside a single database write, so the lookup and the
 * change it leads to belong together. The returned change tells whether the emoji was added or
 * taken away.
 */
#include "modules/conversations/reaction_repository.h"

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

ReactionChange ReactionRepository::toggle(std::int64_t message_id, std::int64_t user_id,
                                          const std::string& emoji) {
    return db_.write([&](Connection& connection) {
        auto current =
            connection.prepare("SELECT emoji FROM message_reactions WHERE message_id = ? AND user_id = ?");
        const bool had = current.bind_all(message_id, user_id).step();
        // Only an identical emoji deletes the row; a different one falls through to the upsert.
        if (had && current.text_at(0) == emoji) {
            connection.prepare("DELETE FROM message_reactions WHERE message_id = ? AND user_id = ?")
                .bind_all(message_id, user_id)
                .run();
            return ReactionChange{emoji, false};
        }
        // The conflict on (message_id, user_id) overwrites emoji and time in place, so a
        // replacement is reported simply as added.
        connection
            .prepare(
                "INSERT INTO message_reactions (message_id, user_id, emoji, created_at) VALUES (?, ?, ?, ?)"
                " ON CONFLICT (message_id, user_id) DO UPDATE SET emoji = excluded.emoji,"
                " created_at = excluded.created_at")
            .bind_all(message_id, user_id, emoji, now_ms())
            .run();
        return ReactionChange{emoji, true};
    });
}

}  // namespace korvel::conversations
