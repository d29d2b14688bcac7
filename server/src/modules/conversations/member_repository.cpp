/*
 * Keeps the per-member state of conversations in SQL. Joining, leaving and role lookups go through
 * the shared Membership code, set up for the conversation_members table, while flags, read
 * positions and the record of people taken out are handled here. Adding and removing wrap the
 * Membership call in a write of their own, so that the member row and the removal record change
 * together. Reading state has two parts, a stored position and a separate unread mark, and marking
 * as read resets both.
 */
#include "modules/conversations/member_repository.h"

#include <set>

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

namespace {

// The column name is joined into the SQL because a placeholder can only stand for a value, so it
// must be a literal from this code and never input. For someone who is not a member the update
// matches no row and changes nothing.
void set_flag(storage::Database& db, std::string_view column, std::int64_t conversation_id,
              std::int64_t user_id, bool value) {
    db.write([&](Connection& connection) {
        connection
            .prepare("UPDATE conversation_members SET " + std::string(column) +
                     " = ? WHERE conversation_id = ? AND user_id = ?")
            .bind_all(std::int64_t{value ? 1 : 0}, conversation_id, user_id)
            .run();
    });
}

// New members start having read everything so far.
constexpr MembershipTable kConversationMembers{
    "conversation_members", "conversation_id", "read_message_id",
    "COALESCE((SELECT MAX(id) FROM messages WHERE conversation_id = ?), 0)"};

}  // namespace

// With this table description a new member's read_message_id is computed inside the insert itself:
// if the newest message has id 42 they start at 42, and in an empty conversation at 0.
MemberRepository::MemberRepository(storage::Database& db) : db_(db), membership_(db, kConversationMembers) {}

std::optional<MemberRole> MemberRepository::role_of(std::int64_t conversation_id, std::int64_t user_id) {
    return membership_.role_of(conversation_id, user_id);
}

std::vector<std::int64_t> MemberRepository::member_ids(std::int64_t conversation_id) {
    return membership_.member_ids(conversation_id);
}

// The inner join leaves out a member row without a matching user. The id breaks ties between equal
// first names, which keeps the order stable.
std::vector<MemberEntry> MemberRepository::members(std::int64_t conversation_id) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare(
                "SELECT u.id, u.first_name, u.last_name, u.email, m.role FROM conversation_members m"
                " JOIN users u ON u.id = m.user_id WHERE m.conversation_id = ? ORDER BY u.first_name, u.id")
            .bind(1, conversation_id)
            .rows([](const storage::Statement& row) {
                return MemberEntry{row.int64_at(0), row.text_at(1) + " " + row.text_at(2), row.text_at(3),
                                   row.text_at(4)};
            });
    });
}

std::vector<std::int64_t> MemberRepository::add(std::int64_t conversation_id,
                                                const std::vector<std::int64_t>& user_ids, MemberRole role) {
    return db_.write([&](Connection& connection) {
        auto added = membership_.add(conversation_id, user_ids, role);
        // Only people who were really inserted lose their removal record. Given 7, 7 and 9 with 9
        // already a member, the added list is just 7, and only that record is deleted.
        for (const auto user_id : added) {
            connection.prepare("DELETE FROM conversation_removals WHERE conversation_id = ? AND user_id = ?")
                .bind_all(conversation_id, user_id)
                .run();
        }
        return added;
    });
}

bool MemberRepository::remove(std::int64_t conversation_id, std::int64_t user_id, Departure departure) {
    const auto now = now_ms();
    return db_.write([&](Connection& connection) {
        const bool removed = membership_.remove(conversation_id, user_id);
        // A removal is recorded only if a member row was deleted and the person did not leave by
        // choice. Taking out a non-member therefore answers false and leaves no trace.
        if (removed && departure == Departure::taken_out) {
            // The upsert keeps one row per person and conversation, holding the latest removal
            // time.
            connection
                .prepare(
                    "INSERT INTO conversation_removals (conversation_id, user_id, removed_at) VALUES (?, ?, "
                    "?)"
                    " ON CONFLICT (conversation_id, user_id) DO UPDATE SET removed_at = excluded.removed_at")
                .bind_all(conversation_id, user_id, now)
                .run();
        }
        return removed;
    });
}

bool MemberRepository::was_taken_out(std::int64_t conversation_id, std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare("SELECT 1 FROM conversation_removals WHERE conversation_id = ? AND user_id = ?")
            .bind_all(conversation_id, user_id)
            .found();
    });
}

void MemberRepository::set_pinned(std::int64_t conversation_id, std::int64_t user_id, bool pinned) {
    set_flag(db_, "pinned", conversation_id, user_id, pinned);
}

void MemberRepository::set_muted(std::int64_t conversation_id, std::int64_t user_id, bool muted) {
    set_flag(db_, "muted", conversation_id, user_id, muted);
}

std::int64_t MemberRepository::mark_read(std::int64_t conversation_id, std::int64_t user_id) {
    // Taken once, so that the time answered is the very one stored.
    const auto now = now_ms();
    db_.write([&](Connection& connection) {
        // The conversation id is bound twice, first for the subquery and then for the row to
        // update. With 120 as the newest id the position becomes 120; with no messages COALESCE
        // turns the NULL into 0.
        connection
            .prepare(
                "UPDATE conversation_members SET marked_unread = FALSE, read_at = ?,"
                " read_message_id = COALESCE((SELECT MAX(id) FROM messages WHERE conversation_id = ?), 0)"
                " WHERE conversation_id = ? AND user_id = ?")
            .bind_all(now, conversation_id, conversation_id, user_id)
            .run();
    });
    return now;
}

// Sets only the mark; read_at and read_message_id stay where the last reading left them, and
// mark_read clears it again.
void MemberRepository::mark_unread(std::int64_t conversation_id, std::int64_t user_id) {
    set_flag(db_, "marked_unread", conversation_id, user_id, true);
}

// Members whose read_at is still NULL are skipped. The insert for joining does not set that
// column, since joining is not reading.
std::vector<ReadPosition> MemberRepository::reads(std::int64_t conversation_id) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare(
                "SELECT user_id, read_at FROM conversation_members WHERE conversation_id = ?"
                " AND read_at IS NOT NULL ORDER BY user_id")
            .bind(1, conversation_id)
            .rows([](const storage::Statement& row) {
                return ReadPosition{row.int64_at(0), row.int64_at(1)};
            });
    });
}

std::vector<std::int64_t> MemberRepository::existing_users(const std::vector<std::int64_t>& user_ids) {
    return db_.read([&](Connection& connection) {
        std::vector<std::int64_t> found;
        // The set drops duplicates and sorts, so 9, 3, 9 gives 3, 9 when both exist.
        for (const auto user_id : std::set<std::int64_t>(user_ids.begin(), user_ids.end())) {
            if (connection.prepare("SELECT 1 FROM users WHERE id = ?").bind(1, user_id).found())
                found.push_back(user_id);
        }
        return found;
    });
}

}  // namespace korvel::conversations
