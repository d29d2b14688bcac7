#include "modules/conversations/member_repository.h"

#include <set>

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

namespace {

std::string_view role_name(MemberRole role) { return role == MemberRole::owner ? "owner" : "member"; }

void set_flag(storage::Database& db, std::string_view column, std::int64_t conversation_id,
              std::int64_t user_id, bool value) {
    db.write([&](Connection& connection) {
        connection
            .prepare("UPDATE conversation_members SET " + std::string(column) +
                     " = ? WHERE conversation_id = ? AND user_id = ?")
            .bind(1, std::int64_t{value ? 1 : 0})
            .bind(2, conversation_id)
            .bind(3, user_id)
            .run();
    });
}

}  // namespace

std::optional<MemberRole> MemberRepository::role_of(std::int64_t conversation_id, std::int64_t user_id) {
    return db_.read([&](Connection& connection) -> std::optional<MemberRole> {
        auto query = connection.prepare(
            "SELECT role FROM conversation_members WHERE conversation_id = ? AND user_id = ?");
        if (!query.bind(1, conversation_id).bind(2, user_id).step()) return std::nullopt;
        return query.text_at(0) == "owner" ? MemberRole::owner : MemberRole::member;
    });
}

std::vector<std::int64_t> MemberRepository::member_ids(std::int64_t conversation_id) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare("SELECT user_id FROM conversation_members WHERE conversation_id = ? ORDER BY user_id")
            .bind(1, conversation_id)
            .int64_column();
    });
}

std::vector<MemberEntry> MemberRepository::members(std::int64_t conversation_id) {
    return db_.read([&](Connection& connection) {
        std::vector<MemberEntry> entries;
        auto query = connection.prepare(
            "SELECT u.id, u.first_name, u.last_name, u.email, m.role FROM conversation_members m"
            " JOIN users u ON u.id = m.user_id WHERE m.conversation_id = ? ORDER BY u.first_name, u.id");
        query.bind(1, conversation_id);
        while (query.step()) {
            entries.push_back({query.int64_at(0), query.text_at(1) + " " + query.text_at(2), query.text_at(3),
                               query.text_at(4)});
        }
        return entries;
    });
}

std::vector<std::int64_t> MemberRepository::add(std::int64_t conversation_id,
                                                const std::vector<std::int64_t>& user_ids, MemberRole role) {
    const auto now = now_ms();
    return db_.write([&](Connection& connection) {
        std::vector<std::int64_t> added;
        for (const auto user_id : std::set<std::int64_t>(user_ids.begin(), user_ids.end())) {
            // New members start having read everything so far.
            auto insert = connection.prepare(
                "INSERT INTO conversation_members (conversation_id, user_id, joined_at, role, "
                "read_message_id)"
                " SELECT ?, ?, ?, ?, COALESCE((SELECT MAX(id) FROM messages WHERE conversation_id = ?), 0)"
                " WHERE EXISTS (SELECT 1 FROM users WHERE id = ?)"
                " ON CONFLICT (conversation_id, user_id) DO NOTHING RETURNING user_id");
            insert.bind(1, conversation_id)
                .bind(2, user_id)
                .bind(3, now)
                .bind(4, role_name(role))
                .bind(5, conversation_id)
                .bind(6, user_id);
            if (insert.step()) added.push_back(insert.int64_at(0));
            insert.run();
        }
        for (const auto user_id : added) {
            connection.prepare("DELETE FROM conversation_removals WHERE conversation_id = ? AND user_id = ?")
                .bind(1, conversation_id)
                .bind(2, user_id)
                .run();
        }
        return added;
    });
}

bool MemberRepository::remove(std::int64_t conversation_id, std::int64_t user_id, Departure departure) {
    const auto now = now_ms();
    return db_.write([&](Connection& connection) {
        auto remove = connection.prepare(
            "DELETE FROM conversation_members WHERE conversation_id = ? AND user_id = ? RETURNING user_id");
        const bool removed = remove.bind(1, conversation_id).bind(2, user_id).step();
        remove.run();
        if (removed && departure == Departure::taken_out) {
            connection
                .prepare(
                    "INSERT INTO conversation_removals (conversation_id, user_id, removed_at) VALUES (?, ?, "
                    "?)"
                    " ON CONFLICT (conversation_id, user_id) DO UPDATE SET removed_at = excluded.removed_at")
                .bind(1, conversation_id)
                .bind(2, user_id)
                .bind(3, now)
                .run();
        }
        return removed;
    });
}

bool MemberRepository::was_taken_out(std::int64_t conversation_id, std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        return connection
            .prepare("SELECT 1 FROM conversation_removals WHERE conversation_id = ? AND user_id = ?")
            .bind(1, conversation_id)
            .bind(2, user_id)
            .step();
    });
}

void MemberRepository::set_pinned(std::int64_t conversation_id, std::int64_t user_id, bool pinned) {
    set_flag(db_, "pinned", conversation_id, user_id, pinned);
}

void MemberRepository::set_muted(std::int64_t conversation_id, std::int64_t user_id, bool muted) {
    set_flag(db_, "muted", conversation_id, user_id, muted);
}

std::int64_t MemberRepository::mark_read(std::int64_t conversation_id, std::int64_t user_id) {
    const auto now = now_ms();
    db_.write([&](Connection& connection) {
        connection
            .prepare(
                "UPDATE conversation_members SET marked_unread = FALSE, read_at = ?,"
                " read_message_id = COALESCE((SELECT MAX(id) FROM messages WHERE conversation_id = ?), 0)"
                " WHERE conversation_id = ? AND user_id = ?")
            .bind(1, now)
            .bind(2, conversation_id)
            .bind(3, conversation_id)
            .bind(4, user_id)
            .run();
    });
    return now;
}

void MemberRepository::mark_unread(std::int64_t conversation_id, std::int64_t user_id) {
    set_flag(db_, "marked_unread", conversation_id, user_id, true);
}

std::vector<ReadPosition> MemberRepository::reads(std::int64_t conversation_id) {
    return db_.read([&](Connection& connection) {
        std::vector<ReadPosition> reads;
        auto query = connection.prepare(
            "SELECT user_id, read_at FROM conversation_members WHERE conversation_id = ? AND read_at IS NOT "
            "NULL"
            " ORDER BY user_id");
        query.bind(1, conversation_id);
        while (query.step()) reads.push_back({query.int64_at(0), query.int64_at(1)});
        return reads;
    });
}

std::vector<std::int64_t> MemberRepository::existing_users(const std::vector<std::int64_t>& user_ids) {
    return db_.read([&](Connection& connection) {
        std::vector<std::int64_t> found;
        for (const auto user_id : std::set<std::int64_t>(user_ids.begin(), user_ids.end())) {
            auto query = connection.prepare("SELECT 1 FROM users WHERE id = ?");
            if (query.bind(1, user_id).step()) found.push_back(user_id);
        }
        return found;
    });
}

}  // namespace korvel::conversations
