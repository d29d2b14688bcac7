#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/conversations/conversation_records.h"
#include "modules/conversations/membership.h"
#include "storage/database.h"

namespace korvel::conversations {

// How someone stops being a member: by leaving, or taken out by someone who may manage the conversation.
enum class Departure { left, taken_out };

// Who belongs to a conversation, with what each member keeps there: role, favourite and muted flags, and the
// read position unread counts start from.
class MemberRepository {
  public:
    explicit MemberRepository(storage::Database& db);

    std::optional<MemberRole> role_of(std::int64_t conversation_id, std::int64_t user_id);
    std::vector<std::int64_t> member_ids(std::int64_t conversation_id);
    std::vector<MemberEntry> members(std::int64_t conversation_id);
    // Adds those not yet members (ending any record of their being taken out); answers the ones added.
    std::vector<std::int64_t> add(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids,
                                  MemberRole role);
    // Answers whether the person was a member. Someone taken out is remembered until added back.
    bool remove(std::int64_t conversation_id, std::int64_t user_id, Departure departure);
    bool was_taken_out(std::int64_t conversation_id, std::int64_t user_id);
    void set_pinned(std::int64_t conversation_id, std::int64_t user_id, bool pinned);
    void set_muted(std::int64_t conversation_id, std::int64_t user_id, bool muted);
    // Everything up to the newest message counts as read; answers the read time.
    std::int64_t mark_read(std::int64_t conversation_id, std::int64_t user_id);
    void mark_unread(std::int64_t conversation_id, std::int64_t user_id);
    std::vector<ReadPosition> reads(std::int64_t conversation_id);
    // Of `user_ids`, those who exist as people.
    std::vector<std::int64_t> existing_users(const std::vector<std::int64_t>& user_ids);

  private:
    storage::Database& db_;
    Membership membership_;
};

}  // namespace korvel::conversations
