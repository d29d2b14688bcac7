#pragma once

#include <filesystem>
#include <mutex>

#include "modules/conversations/conversation_store.h"
#include "storage/sqlite_db.h"

namespace korvel::conversations {

// Its own serialised connection to the service's database (whose schema is already up to date); the calls
// come from the blocking pool's threads.
class SqliteConversationStore final : public ConversationStore {
  public:
    explicit SqliteConversationStore(const std::filesystem::path& file) : db_(file) {}

    std::int64_t create_conversation(const NewConversation& conversation) override;
    bool has_conversations() override;
    std::vector<std::int64_t> conversation_ids_of(std::int64_t user_id) override;
    bool are_members(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids) override;

  private:
    std::mutex mutex_;
    storage::SqliteDb db_;
};

}  // namespace korvel::conversations
