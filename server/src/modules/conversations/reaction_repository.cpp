#include "modules/conversations/reaction_repository.h"

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

ReactionChange ReactionRepository::toggle(std::int64_t message_id, std::int64_t user_id,
                                          const std::string& emoji) {
    return db_.write([&](Connection& connection) {
        auto current =
            connection.prepare("SELECT emoji FROM message_reactions WHERE message_id = ? AND user_id = ?");
        const bool had = current.bind(1, message_id).bind(2, user_id).step();
        if (had && current.text_at(0) == emoji) {
            connection.prepare("DELETE FROM message_reactions WHERE message_id = ? AND user_id = ?")
                .bind(1, message_id)
                .bind(2, user_id)
                .run();
            return ReactionChange{emoji, false};
        }
        connection
            .prepare(
                "INSERT INTO message_reactions (message_id, user_id, emoji, created_at) VALUES (?, ?, ?, ?)"
                " ON CONFLICT (message_id, user_id) DO UPDATE SET emoji = excluded.emoji,"
                " created_at = excluded.created_at")
            .bind(1, message_id)
            .bind(2, user_id)
            .bind(3, emoji)
            .bind(4, now_ms())
            .run();
        return ReactionChange{emoji, true};
    });
}

}  // namespace korvel::conversations
