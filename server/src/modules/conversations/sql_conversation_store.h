/*
 * Declares the conversation store that works through a Database it borrows and keeps no other
 * state, so what it answers comes from the tables at the time of the call.
 */
#pragma once

#include "modules/conversations/conversation_store.h"
#include "storage/database.h"

namespace korvel::conversations {

// Conversations and their members in the service's database.
class SqlConversationStore final : public ConversationStore {
  public:
    // Only a reference is kept, so the database must outlive the store.
    explicit SqlConversationStore(storage::Database& db) : db_(db) {}

    std::int64_t create_conversation(const NewConversation& conversation) override;
    bool has_conversations() override;
    std::vector<std::int64_t> conversation_ids_of(std::int64_t user_id) override;
    bool are_members(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids) override;
    bool add_member(std::int64_t conversation_id, std::int64_t user_id) override;

  private:
    storage::Database& db_;
};

}  // namespace korvel::conversations
