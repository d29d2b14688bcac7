#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/conversations/conversation_records.h"
#include "storage/database.h"

namespace korvel::conversations {

// Conversations themselves: finding them, the list a member sees, renaming and deleting.
class ConversationRepository {
  public:
    explicit ConversationRepository(storage::Database& db) : db_(db) {}

    std::optional<ConversationInfo> find(std::int64_t conversation_id);
    // Every conversation, oldest first (the demo organisation's seed).
    std::vector<ConversationInfo> all();
    // The direct conversation of exactly these two people (one person: their personal notes).
    std::optional<std::int64_t> find_direct(std::int64_t user_id, std::int64_t other_id);
    // Every conversation `viewer_id` belongs to, most recently active first, as that person sees it.
    std::vector<ChannelSummary> list_for(std::int64_t viewer_id);
    void update(std::int64_t conversation_id, const std::string& name, const std::string& topic,
                bool is_private);
    void remove(std::int64_t conversation_id);
    void set_team(std::int64_t conversation_id, std::int64_t team_id);
    void touch(std::int64_t conversation_id, std::int64_t at);

  private:
    storage::Database& db_;
};

// What the list shows of a message: its text, or the name of its first attachment.
std::string preview_of(const std::string& text, const std::optional<std::string>& attachment_name);

}  // namespace korvel::conversations
