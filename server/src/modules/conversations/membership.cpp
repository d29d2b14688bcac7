/*
 * Runs the same membership queries against whichever table it is constructed for. The constructor
 * turns the table description into finished SQL strings, and the methods only bind values to them.
 * Adding relies on the database to skip unknown people and existing members, and learns from the
 * returned rows who was really inserted.
 */
#include "modules/conversations/membership.h"

#include <set>

#include "util/clock.h"

namespace korvel::conversations {

using storage::Connection;

namespace {

// Selecting the values instead of listing them lets WHERE EXISTS drop ids that are not users. A
// skipped or conflicting insert returns no row, which is how add tells them apart. The optional
// column's placeholder falls between the role and the final user id, so the binding in add must
// follow the same layout.
std::string membership_insert(const MembershipTable& table) {
    const auto table_name = std::string(table.table);
    const auto group = std::string(table.group_column);
    const bool extra = !table.joined_column.empty();
    return "INSERT INTO " + table_name + " (" + group + ", user_id, joined_at, role" +
           (extra ? ", " + std::string(table.joined_column) : "") + ") SELECT ?, ?, ?, ?" +
           (extra ? ", " + std::string(table.joined_value) : "") +
           " WHERE EXISTS (SELECT 1 FROM users WHERE id = ?) ON CONFLICT (" + group +
           ", user_id) DO NOTHING RETURNING user_id";
}

}  // namespace

// Table and column names are joined in as text because they cannot be bound, so descriptions must
// come from constants. The strings are copies, so the description need not outlive the
// constructor.
Membership::Membership(storage::Database& db, const MembershipTable& table)
    : db_(db),
      joined_value_(!table.joined_column.empty()),
      role_sql_("SELECT role FROM " + std::string(table.table) + " WHERE " + std::string(table.group_column) +
                " = ? AND user_id = ?"),
      ids_sql_("SELECT user_id FROM " + std::string(table.table) + " WHERE " +
               std::string(table.group_column) + " = ? ORDER BY user_id"),
      add_sql_(membership_insert(table)),
      remove_sql_("DELETE FROM " + std::string(table.table) + " WHERE " + std::string(table.group_column) +
                  " = ? AND user_id = ? RETURNING user_id") {}

std::optional<MemberRole> Membership::role_of(std::int64_t group_id, std::int64_t user_id) {
    return db_.read([&](Connection& connection) {
        return connection.prepare(role_sql_)
            .bind_all(group_id, user_id)
            .first([](const storage::Statement& row) {
                // Any stored role other than exactly "owner" reads as a plain member.
                return row.text_at(0) == "owner" ? MemberRole::owner : MemberRole::member;
            });
    });
}

std::vector<std::int64_t> Membership::member_ids(std::int64_t group_id) {
    return db_.read([&](Connection& connection) {
        return connection.prepare(ids_sql_).bind(1, group_id).int64_column();
    });
}

std::vector<std::int64_t> Membership::add(std::int64_t group_id, const std::vector<std::int64_t>& user_ids,
                                          MemberRole role) {
    const auto now = now_ms();
    const std::string_view role_name = role == MemberRole::owner ? "owner" : "member";
    return db_.write([&](Connection& connection) {
        std::vector<std::int64_t> added;
        for (const auto user_id : std::set<std::int64_t>(user_ids.begin(), user_ids.end())) {
            auto insert = connection.prepare(add_sql_);
            insert.bind_all(group_id, user_id, now, role_name);
            // With a joined value the placeholders are group, user, time, role, group, user, so
            // the last one is number 6; without it the user id follows the role as number 5.
            if (joined_value_) insert.bind(5, group_id);
            insert.bind(joined_value_ ? 6 : 5, user_id);
            if (auto id = insert.first_int64()) added.push_back(*id);
        }
        return added;
    });
}

bool Membership::remove(std::int64_t group_id, std::int64_t user_id) {
    return db_.write([&](Connection& connection) {
        // RETURNING yields a row only when something was deleted, which gives the answer without a
        // separate lookup.
        return connection.prepare(remove_sql_).bind_all(group_id, user_id).found();
    });
}

}  // namespace korvel::conversations
