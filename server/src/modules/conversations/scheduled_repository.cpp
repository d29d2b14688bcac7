/*
 * Stores messages to be sent later and moves each from pending to a final status. A sender asks
 * next_due when to wake, takes the entries from due and closes each with finish, while cancel
 * serves the person who wrote it. Leaving the pending state is the one transition made here, and
 * both cancel and finish check for it. The SQL spells 'pending' out in several places, so
 * kScheduledPending cannot change alone.
 */
#include "modules/conversations/scheduled_repository.h"

#include "modules/conversations/route_support.h"
#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;
using storage::Statement;

namespace {

// entry_of reads these columns by position; change their order in both places together.
constexpr const char* kColumns =
    "SELECT id, user_id, conversation_id, text, mention_ids, scheduled_at, status FROM scheduled_messages";

// The mention ids share one text column: {3, 7} is stored as "3,7" and an empty list as "".
std::string joined(const std::vector<std::int64_t>& ids) {
    std::string text;
    for (const auto id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

std::vector<std::int64_t> split(std::string_view text) {
    std::vector<std::int64_t> ids;
    while (!text.empty()) {
        const auto comma = text.find(',');
        // Without a comma, substr takes the whole rest, which is the last id. A piece that does
        // not parse is skipped, not reported.
        if (auto id = parse_id_text(text.substr(0, comma))) ids.push_back(*id);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return ids;
}

ScheduledEntry entry_of(const Statement& row) {
    return {row.int64_at(0),       row.int64_at(1), row.int64_at(2), row.text_at(3),
            split(row.text_at(4)), row.int64_at(5), row.text_at(6)};
}

}  // namespace

// The entry's own id and status are ignored: the row starts as pending and its new id is returned.
std::int64_t ScheduledRepository::create(const ScheduledEntry& entry) {
    return db_.insert(
        "INSERT INTO scheduled_messages (user_id, conversation_id, text, mention_ids, scheduled_at, status,"
        " created_at) VALUES (?, ?, ?, ?, ?, 'pending', ?) RETURNING id",
        entry.user_id, entry.conversation_id, entry.text, joined(entry.mention_ids), entry.scheduled_at,
        now_ms());
}

std::vector<ScheduledEntry> ScheduledRepository::of_user(std::int64_t user_id, std::size_t limit) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare(std::string(kColumns) + " WHERE user_id = ? ORDER BY scheduled_at, id LIMIT ?")
            .bind_all(user_id, static_cast<std::int64_t>(limit))
            .rows(entry_of);
    });
}

// Someone else's entry gives not_found, just like a missing one. Check and update share one write,
// so the status read is the one acted on.
CancelOutcome ScheduledRepository::cancel(std::int64_t id, std::int64_t user_id) {
    return db_.write([&](Connection& connection) {
        auto query = connection.prepare("SELECT status FROM scheduled_messages WHERE id = ? AND user_id = ?");
        if (!query.bind_all(id, user_id).step()) return CancelOutcome::not_found;
        if (query.text_at(0) != kScheduledPending) return CancelOutcome::not_pending;
        connection.prepare("UPDATE scheduled_messages SET status = ? WHERE id = ?")
            .bind_all(kScheduledCancelled, id)
            .run();
        return CancelOutcome::cancelled;
    });
}

// The bound is inclusive, and the earliest entries come first when the limit cuts the list.
std::vector<ScheduledEntry> ScheduledRepository::due(std::int64_t now, std::size_t limit) {
    return db_.write([&](Connection& connection) {
        auto query =
            connection.prepare(std::string(kColumns) +
                               " WHERE status = 'pending' AND scheduled_at <= ? ORDER BY scheduled_at, id"
                               " LIMIT ?");
        return query.bind_all(now, static_cast<std::int64_t>(limit)).rows(entry_of);
    });
}

// The pending condition makes a late call harmless: an entry already cancelled or finished keeps
// its status and message_id.
void ScheduledRepository::finish(std::int64_t id, std::string_view status,
                                 std::optional<std::int64_t> message_id) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "UPDATE scheduled_messages SET status = ?, message_id = ? WHERE id = ? AND status = "
                "'pending'")
            .bind_all(status, message_id, id)
            .run();
    });
}

std::optional<std::int64_t> ScheduledRepository::next_due() {
    return db_.read([&](Connection& connection) -> std::optional<std::int64_t> {
        auto query =
            connection.prepare("SELECT MIN(scheduled_at) FROM scheduled_messages WHERE status = 'pending'");
        // MIN over no rows still yields one row holding NULL, so the empty case is told by the
        // optional column, not by step.
        if (!query.step()) return std::nullopt;
        return query.optional_int64_at(0);
    });
}

}  // namespace korvel::conversations
