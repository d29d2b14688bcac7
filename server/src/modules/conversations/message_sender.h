#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/conversations/conversation_services.h"

namespace korvel::conversations {

// An upload the client names when sending: the key from signing, and what it says of the file.
struct AttachmentDescriptor {
    std::string key{};
    std::string name{};
};

struct OutgoingMessage {
    std::int64_t conversation_id = 0;
    std::int64_t author_id = 0;
    std::string text{};
    std::optional<std::int64_t> reply_to_id{};
    std::vector<std::int64_t> mention_ids{};
    std::vector<AttachmentDescriptor> uploads{};
    // Forwarding: where it came from, and the source's files to share again.
    std::optional<std::string> forwarded_name{};
    std::optional<std::string> forwarded_context{};
    std::vector<AttachmentRecord> copied_attachments{};
};

struct SendOutcome {
    std::optional<MessageRecord> message{};
    int status = 200;  // with no message: why
    std::string_view problem{};
};

// Sending a message with every effect: stored with its attachments in one transaction, then
// "korvel:message" to the conversation's room and mention/reply notices. Blocking: run it on the pool.
class MessageSender {
  public:
    explicit MessageSender(ConversationServices& services) : services_(services) {}

    SendOutcome send(const OutgoingMessage& message, const FileLinks& links);
    // Inside a write transaction of the caller's: stores the message and answers its id, or why not.
    SendOutcome store(const OutgoingMessage& message);
    // The live event and notices of a stored message.
    void announce(const MessageRecord& message, const OutgoingMessage& sent, const FileLinks& links);

  private:
    ConversationServices& services_;
};

}  // namespace korvel::conversations
