/*
 * Keeps two separate tables: messages a person saved, and reports about messages. Saving and
 * reporting are single writes, and the saved list is joined to the live message and membership
 * rows each time it is read.
 */
#include "modules/conversations/saved_repository.h"

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

// Both directions can be repeated: saving again keeps the first saved_at, so the entry does not
// move up the list, and removing an unsaved message deletes nothing.
void SavedRepository::set_saved(std::int64_t user_id, std::int64_t message_id, bool saved) {
    db_.write([&](Connection& connection) {
        auto statement = connection.prepare(
            saved ? "INSERT INTO saved_messages (user_id, message_id, saved_at) VALUES (?, ?, ?)"
                    " ON CONFLICT (user_id, message_id) DO NOTHING"
                  : "DELETE FROM saved_messages WHERE user_id = ? AND message_id = ?");
        // Both statements take user and message as their first two parameters; just the insert has
        // a third.
        statement.bind_all(user_id, message_id);
        if (saved) statement.bind(3, now_ms());
        statement.run();
    });
}

// The membership join hides entries of conversations the person has left without deleting them, so
// they show again on rejoining. The LEFT JOIN keeps messages that have no author row.
std::vector<SavedEntry> SavedRepository::saved_of(std::int64_t user_id, std::size_t limit) {
    return db_.read([&](Connection& connection) {
        auto query = connection.prepare(
            "SELECT m.id, m.text, m.created_at, m.conversation_id, COALESCE(u.first_name, ''),"
            " COALESCE(u.last_name, '') FROM saved_messages s JOIN messages m ON m.id = s.message_id"
            " JOIN conversation_members cm ON cm.conversation_id = m.conversation_id AND cm.user_id = "
            "s.user_id"
            " LEFT JOIN users u ON u.id = m.author_id"
            " WHERE s.user_id = ? AND m.deleted_at IS NULL ORDER BY s.saved_at DESC, m.id DESC LIMIT ?");
        query.bind_all(user_id, static_cast<std::int64_t>(limit));
        std::vector<SavedEntry> entries;
        while (query.step()) {
            entries.push_back({query.int64_at(0), query.text_at(1), query.int64_at(2), query.int64_at(3),
                               query.text_at(4) + " " + query.text_at(5)});
        }
        return entries;
    });
}

// The report row holds its own copy of the text passed in, and starts as 'open'.
void SavedRepository::add_report(std::int64_t message_id, std::int64_t reporter_id, const std::string& reason,
                                 const std::string& details, const std::string& text) {
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "INSERT INTO message_reports (message_id, reporter_id, reason, details, text, status, "
                "created_at)"
                " VALUES (?, ?, ?, ?, ?, 'open', ?)")
            .bind_all(message_id, reporter_id, reason, details, text, now_ms())
            .run();
    });
}

}  // namespace korvel::conversations
