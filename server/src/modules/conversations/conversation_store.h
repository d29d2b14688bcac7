#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Conversations and their members, as the rest of the service sees them; SQLite implements it now.
namespace korvel::conversations {

enum class ConversationType { Channel, Dm, Group };

// "channel", "dm" or "group": the stored and sent form.
std::string_view type_name(ConversationType type);

struct NewConversation {
    ConversationType type = ConversationType::Channel;
    std::string name{};  // empty for direct conversations
    std::string topic{};
    bool is_private = false;
    std::optional<std::int64_t> created_by{};  // becomes its owner, and a member
    std::vector<std::int64_t> member_ids{};
    std::optional<std::int64_t> team_id{};
};

class ConversationStore {
  public:
    virtual ~ConversationStore() = default;
    // Creates the conversation with its members at once; returns the new id.
    virtual std::int64_t create_conversation(const NewConversation& conversation) = 0;
    virtual bool has_conversations() = 0;
    virtual std::vector<std::int64_t> conversation_ids_of(std::int64_t user_id) = 0;
    // True when every one of `user_ids` belongs to the conversation.
    virtual bool are_members(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids) = 0;
    // Makes the person a plain member; true when they were not one. Inside a caller's write, joins it.
    virtual bool add_member(std::int64_t conversation_id, std::int64_t user_id) = 0;
};

}  // namespace korvel::conversations
