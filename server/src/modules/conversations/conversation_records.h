/*
 * Plain values passed from the queries to their callers. Numbers and flags start at zero and
 * false, while an optional field keeps "not set" apart from zero or empty text.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/conversations/conversation_store.h"

// What the conversation repositories read back: plain records, turned into JSON by the routes.
namespace korvel::conversations {

// The repository fills this by position, so the field order must match its queries; name and topic
// share a type, and swapping them would still compile.
struct ConversationInfo {
    std::int64_t id = 0;
    ConversationType type = ConversationType::Channel;
    std::string name{};
    std::string topic{};
    bool is_private = false;
    std::optional<std::int64_t> team_id{};
};

// A conversation as one member sees it.
struct ChannelSummary {
    ConversationInfo info{};
    std::string display_name{};  // a direct conversation: the other person's name
    // In ascending order, the viewer included.
    std::vector<std::int64_t> member_ids{};
    // At least 1 while the member has marked the conversation unread, even with nothing new in it.
    std::int64_t unread = 0;
    // Counts unread messages that mention the member, so two mentions in one message count once.
    std::int64_t mentions = 0;
    bool pinned = false;
    bool muted = false;
    std::string last_message_preview{};
    std::int64_t last_activity = 0;
};

struct ReadPosition {
    std::int64_t user_id = 0;
    std::int64_t read_at = 0;
};

struct MemberEntry {
    std::int64_t id = 0;
    std::string name{};
    std::string email{};
    std::string role{};  // "owner" or "member"
};

struct AttachmentRecord {
    std::int64_t id = 0;
    std::int64_t message_id = 0;
    std::int64_t conversation_id = 0;
    std::string token{};  // the capability in its download address
    std::string blob_key{};
    std::string name{};
    std::string content_type{};
    std::int64_t size = 0;
    std::optional<std::int64_t> width{};
    std::optional<std::int64_t> height{};
    std::int64_t created_at = 0;
};

struct ReactionGroup {
    std::string emoji{};
    std::vector<std::int64_t> user_ids{};
};

struct MessageRecord {
    std::int64_t id = 0;
    std::int64_t conversation_id = 0;
    // A message without an author counts as someone else's when unread ones are counted.
    std::optional<std::int64_t> author_id{};
    std::string text{};
    std::int64_t ts = 0;
    bool edited = false;
    bool pinned = false;
    bool system = false;
    std::optional<std::int64_t> reply_to_id{};
    std::int64_t reply_count = 0;
    std::optional<std::string> forwarded_name{};
    std::optional<std::string> forwarded_context{};
    std::vector<ReactionGroup> reactions{};
    std::vector<AttachmentRecord> attachments{};
};

}  // namespace korvel::conversations
