#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.h"

namespace korvel::conversations {

enum class MemberRole { owner, member };

// Where a kind of group (a conversation, a team) keeps its members: a table with the group's id, user_id,
// role and joined_at.
struct MembershipTable {
    std::string_view table;
    std::string_view group_column;
    // A further column set as someone joins, and its SQL value, whose one "?" is the group's id; none when
    // empty.
    std::string_view joined_column{};
    std::string_view joined_value{};
};

// Who belongs to the groups of one table, and with what role: looked up, listed, added and taken out the
// same way for conversations and teams. Calls inside a caller's write join its transaction.
class Membership {
  public:
    Membership(storage::Database& db, const MembershipTable& table);

    std::optional<MemberRole> role_of(std::int64_t group_id, std::int64_t user_id);
    std::vector<std::int64_t> member_ids(std::int64_t group_id);
    // Adds those of `user_ids` who are people and not members yet; answers the ones added, in id order.
    std::vector<std::int64_t> add(std::int64_t group_id, const std::vector<std::int64_t>& user_ids,
                                  MemberRole role);
    // Answers whether the person was a member.
    bool remove(std::int64_t group_id, std::int64_t user_id);

  private:
    storage::Database& db_;
    const bool joined_value_;
    const std::string role_sql_;
    const std::string ids_sql_;
    const std::string add_sql_;
    const std::string remove_sql_;
};

}  // namespace korvel::conversations
