/*
 * Stores at most one draft per person and conversation: saving replaces the earlier one, and
 * saving an empty text removes the row, so a later find returns nothing.
 */
#include "modules/conversations/draft_repository.h"

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

std::optional<Draft> DraftRepository::find(std::int64_t user_id, std::int64_t conversation_id) {
    return db_.read([&](Connection& connection) -> std::optional<Draft> {
        auto query = connection.prepare(
            "SELECT text, reply_to_id FROM drafts WHERE user_id = ? AND conversation_id = ?");
        if (!query.bind_all(user_id, conversation_id).step()) return std::nullopt;
        // A NULL reply_to_id becomes an empty optional, meaning a draft that answers no message.
        return Draft{query.text_at(0), query.optional_int64_at(1)};
    });
}

void DraftRepository::save(std::int64_t user_id, std::int64_t conversation_id, const Draft& draft) {
    db_.write([&](Connection& connection) {
        // The text alone decides: a draft with a reply target but no text is deleted too, and its
        // target is lost.
        if (draft.text.empty()) {
            connection.prepare("DELETE FROM drafts WHERE user_id = ? AND conversation_id = ?")
                .bind_all(user_id, conversation_id)
                .run();
            return;
        }
        // One upsert covers both first and later saves. ON CONFLICT needs a unique key over
        // exactly user_id and conversation_id; without it SQLite rejects the statement.
        connection
            .prepare(
                "INSERT INTO drafts (user_id, conversation_id, text, reply_to_id, updated_at) VALUES (?, ?, "
                "?, ?, ?)"
                " ON CONFLICT (user_id, conversation_id) DO UPDATE SET text = excluded.text,"
                " reply_to_id = excluded.reply_to_id, updated_at = excluded.updated_at")
            .bind_all(user_id, conversation_id, draft.text, draft.reply_to_id, now_ms())
            .run();
    });
}

}  // namespace korvel::conversations
