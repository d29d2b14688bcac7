/*
 * Stores messages and reads them back as complete records. Listing and finding share one column
 * list and one row reader, then pass the records through hydrate, which adds reactions and
 * attachments from their own tables. Inserting also writes mentions and the conversation's
 * activity time within the same write. Deletion only stamps the row, so each query that finds or
 * lists messages has to filter on deleted_at itself.
 */
#include "modules/conversations/message_repository.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "modules/conversations/attachment_repository.h"
#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;
using storage::Statement;

namespace {

// record_of reads these columns by position, 0 to 11, so a change here needs the same change
// there. Appended text must begin with a space and use the alias m. Deleted replies are not
// counted, so the reply count falls when one is deleted.
constexpr std::string_view kMessageColumns =
    "SELECT m.id, m.conversation_id, m.author_id, m.text, m.created_at, m.edited, m.pinned, m.system,"
    " m.reply_to_id, m.forwarded_name, m.forwarded_context,"
    " (SELECT COUNT(*) FROM messages r WHERE r.reply_to_id = m.id AND r.deleted_at IS NULL)"
    " FROM messages m";

// The message columns followed by `rest` (built by appending: GCC 12 at -O2 wrongly reports the same
// concatenation through operator+ as out of bounds).
std::string select_messages(std::string_view rest) {
    std::string sql;
    sql.reserve(kMessageColumns.size() + rest.size());
    sql.append(kMessageColumns).append(rest);
    return sql;
}

MessageRecord record_of(const Statement& row) {
    MessageRecord record;
    record.id = row.int64_at(0);
    record.conversation_id = row.int64_at(1);
    record.author_id = row.optional_int64_at(2);
    record.text = row.text_at(3);
    record.ts = row.int64_at(4);
    record.edited = row.int64_at(5) != 0;
    record.pinned = row.int64_at(6) != 0;
    record.system = row.int64_at(7) != 0;
    record.reply_to_id = row.optional_int64_at(8);
    record.forwarded_name = row.optional_text_at(9);
    record.forwarded_context = row.optional_text_at(10);
    record.reply_count = row.int64_at(11);
    return record;
}

}  // namespace

std::int64_t MessageRepository::insert(const NewMessage& message) {
    return db_.write([&](Connection& connection) {
        const auto id = db_.insert(
            "INSERT INTO messages (conversation_id, author_id, text, created_at, system, reply_to_id,"
            " forwarded_name, forwarded_context) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            message.conversation_id, message.author_id, message.text, message.created_at,
            std::int64_t{message.system ? 1 : 0}, message.reply_to_id, message.forwarded_name,
            message.forwarded_context);
        // Mentioned ids pass through members_among, which drops duplicates as well as outsiders,
        // so each mention is inserted once.
        for (const auto user_id : members_among(message.conversation_id, message.mention_ids)) {
            // Authors get no mention of themselves. An absent author equals no id, so a message
            // without one keeps all its mentions.
            if (user_id == message.author_id) continue;
            connection.prepare("INSERT INTO message_mentions (message_id, user_id) VALUES (?, ?)")
                .bind_all(id, user_id)
                .run();
        }
        // The condition lets the activity time move only forward: at 500, a message created at 400
        // leaves it alone and one created at 600 raises it to 600.
        connection.prepare("UPDATE conversations SET last_activity = ? WHERE id = ? AND last_activity < ?")
            .bind_all(message.created_at, message.conversation_id, message.created_at)
            .run();
        return id;
    });
}

std::vector<std::int64_t> MessageRepository::members_among(std::int64_t conversation_id,
                                                           const std::vector<std::int64_t>& user_ids) {
    return db_.read([&](Connection& connection) {
        std::vector<std::int64_t> members;
        for (const auto user_id : std::set<std::int64_t>(user_ids.begin(), user_ids.end())) {
            auto query = connection.prepare(
                "SELECT 1 FROM conversation_members WHERE conversation_id = ? AND user_id = ?");
            if (query.bind_all(conversation_id, user_id).step()) members.push_back(user_id);
        }
        return members;
    });
}

bool MessageRepository::has_messages() {
    return db_.read(
        [](Connection& connection) { return connection.prepare("SELECT 1 FROM messages LIMIT 1").step(); });
}

std::optional<MessageOwner> MessageRepository::owner_of(std::int64_t message_id) {
    return db_.read([&](Connection& connection) -> std::optional<MessageOwner> {
        auto query = connection.prepare(
            "SELECT conversation_id, author_id, text FROM messages WHERE id = ? AND deleted_at IS NULL");
        // A missing message and a deleted one look the same to the caller: both give nullopt.
        if (!query.bind(1, message_id).step()) return std::nullopt;
        return MessageOwner{query.int64_at(0), query.optional_int64_at(1), query.text_at(2)};
    });
}

std::optional<MessageRecord> MessageRepository::find(std::int64_t message_id) {
    return db_.read([&](Connection& connection) -> std::optional<MessageRecord> {
        auto query = connection.prepare(select_messages(" WHERE m.id = ? AND m.deleted_at IS NULL"));
        if (!query.bind(1, message_id).step()) return std::nullopt;
        // hydrate works on a vector, so the single record is wrapped in one and moved out again
        // afterwards.
        std::vector<MessageRecord> records{record_of(query)};
        hydrate(connection, records);
        return std::move(records.front());
    });
}

std::vector<MessageRecord> MessageRepository::list(std::int64_t conversation_id, std::size_t limit,
                                                   std::optional<std::int64_t> before_id) {
    return db_.read([&](Connection& connection) {
        // Sorting downwards makes LIMIT keep the newest rows. With ids 1 to 10, a limit of 3 and
        // before_id 8, the query yields 7, 6, 5, and the reversal below turns that into 5, 6, 7.
        auto query = connection.prepare(select_messages(
            " WHERE m.conversation_id = ? AND m.deleted_at IS NULL AND m.id < ? ORDER BY m.id DESC LIMIT ?"));
        // Without before_id the largest 64-bit value stands in as the bound, so one statement
        // serves both cases.
        query.bind_all(conversation_id, before_id.value_or(std::numeric_limits<std::int64_t>::max()),
                       static_cast<std::int64_t>(limit));
        std::vector<MessageRecord> records;
        while (query.step()) records.push_back(record_of(query));
        std::reverse(records.begin(), records.end());
        hydrate(connection, records);
        return records;
    });
}

// Expects records whose reactions are still empty, since it appends to them. Each record costs its
// own reaction query plus an attachment lookup, so the work grows with the page size.
void MessageRepository::hydrate(Connection& connection, std::vector<MessageRecord>& records) {
    for (auto& record : records) {
        auto reactions = connection.prepare(
            "SELECT emoji, user_id FROM message_reactions WHERE message_id = ? ORDER BY created_at, user_id");
        reactions.bind(1, record.id);
        while (reactions.step()) {
            auto emoji = reactions.text_at(0);
            // Groups keep the order in which each emoji was first used. A heart from 3, a star
            // from 4 and a heart from 5 become heart with 3 and 5, then star with 4.
            auto group = std::find_if(record.reactions.begin(), record.reactions.end(),
                                      [&emoji](const ReactionGroup& g) { return g.emoji == emoji; });
            if (group == record.reactions.end()) {
                record.reactions.push_back({std::move(emoji), {}});
                // push_back may move the vector's storage and invalidate iterators, so the new
                // group is located again.
                group = std::prev(record.reactions.end());
            }
            group->user_ids.push_back(reactions.int64_at(1));
        }
        record.attachments = attachments_of_message(connection, record.id);
    }
}

// Only the text and the edited mark change; mentions and the activity time stay as insert left
// them.
void MessageRepository::edit(std::int64_t message_id, const std::string& text) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE messages SET text = ?, edited = TRUE WHERE id = ?")
            .bind_all(text, message_id)
            .run();
    });
}

void MessageRepository::soft_delete(std::int64_t message_id) {
    db_.write([&](Connection& connection) {
        // The deleted_at condition preserves the first deletion time if the call is repeated.
        // Clearing the pin in the same statement means that no deleted row stays pinned through
        // this path.
        connection
            .prepare("UPDATE messages SET deleted_at = ?, pinned = FALSE WHERE id = ? AND deleted_at IS NULL")
            .bind_all(now_ms(), message_id)
            .run();
        // A deleted message's files are gone with it (and their blobs once nothing else names them).
        connection.prepare("DELETE FROM attachments WHERE message_id = ?").bind(1, message_id).run();
    });
}

void MessageRepository::set_pinned(std::int64_t message_id, bool pinned) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE messages SET pinned = ? WHERE id = ?")
            .bind_all(std::int64_t{pinned ? 1 : 0}, message_id)
            .run();
    });
}

}  // namespace korvel::conversations
