#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/conversations/conversation_records.h"
#include "storage/database.h"

namespace korvel::conversations {

struct NewMessage {
    std::int64_t conversation_id = 0;
    std::optional<std::int64_t> author_id{};
    std::string text{};
    bool system = false;
    std::optional<std::int64_t> reply_to_id{};
    std::vector<std::int64_t> mention_ids{};  // only the conversation's members are kept
    std::optional<std::string> forwarded_name{};
    std::optional<std::string> forwarded_context{};
    std::int64_t created_at = 0;
};

// Where a message is and who wrote it, for the checks before changing it.
struct MessageOwner {
    std::int64_t conversation_id = 0;
    std::optional<std::int64_t> author_id{};
    std::string text{};
};

// Messages of the conversations. Deleted ones stay as rows (replies and reports point at them) but are left
// out of everything that lists or finds messages.
class MessageRepository {
  public:
    explicit MessageRepository(storage::Database& db) : db_(db) {}

    // Stores the message with its mentions and moves the conversation's activity time; answers the new id.
    std::int64_t insert(const NewMessage& message);
    std::optional<MessageOwner> owner_of(std::int64_t message_id);
    bool has_messages();
    // The whole record, reactions, replies and attachments included.
    std::optional<MessageRecord> find(std::int64_t message_id);
    // The `limit` newest messages before `before_id` (all when none), oldest first.
    std::vector<MessageRecord> list(std::int64_t conversation_id, std::size_t limit,
                                    std::optional<std::int64_t> before_id);
    void edit(std::int64_t message_id, const std::string& text);
    // Marks the message deleted and drops its attachments.
    void soft_delete(std::int64_t message_id);
    void set_pinned(std::int64_t message_id, bool pinned);
    // Of `user_ids`, the members of the conversation.
    std::vector<std::int64_t> members_among(std::int64_t conversation_id,
                                            const std::vector<std::int64_t>& user_ids);

  private:
    void hydrate(storage::Connection& connection, std::vector<MessageRecord>& records);

    storage::Database& db_;
};

}  // namespace korvel::conversations
