/*
 * Checks and stores an outgoing message, then tells people about it. `store` does the database
 * part and expects to run inside a write transaction; `send` opens one around it, reads the stored
 * record back and passes it to `announce`. `announce` sends the room event first and then the
 * notices for mentions and replies. A caller with a transaction of its own can use `store` and
 * `announce` separately, in that order.
 */
#include "modules/conversations/message_sender.h"

#include "modules/accounts/user_json.h"
#include "modules/conversations/capability_tokens.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/picture_size.h"
#include "util/clock.h"

namespace korvel::conversations {
namespace {

// "#geral", "Baile de março" or, for direct conversations, nothing.
std::string place_of(const ConversationInfo& info) {
    // The result starts with a space so it can be appended straight to a sentence: "Ana mencionou
    // você" + " em #geral" + ".". A direct conversation adds nothing and the full stop follows at
    // once.
    switch (info.type) {
        case ConversationType::Channel:
            return " em #" + info.name;
        case ConversationType::Group:
            return " em " + info.name;
        case ConversationType::Dm:
            return "";
    }
    return "";
}

// `problem` is kept as a view, not copied, so it must point to text that outlives the outcome,
// such as the constants in `texts`.
SendOutcome refused(int status, std::string_view problem) { return {std::nullopt, status, problem}; }

}  // namespace

SendOutcome MessageSender::store(const OutgoingMessage& message) {
    // Checked here and not only in the routes, because a scheduled message is stored long after it
    // was accepted and its author may have left since.
    if (!services_.members.role_of(message.conversation_id, message.author_id))
        return refused(403, texts::kNotAMember);
    if (message.reply_to_id) {
        auto parent = services_.messages.owner_of(*message.reply_to_id);
        // A reply must stay in its conversation; an unknown parent gets the same refusal as one
        // from elsewhere.
        if (!parent || parent->conversation_id != message.conversation_id)
            return refused(400, texts::kInvalidReply);
    }
    std::vector<NewAttachment> attachments;
    for (const auto& upload : message.uploads) {
        // The claim is made with the author and the conversation as well as the key. One upload
        // that cannot be claimed refuses the whole message, before any message row is inserted.
        auto finished =
            services_.attachments.claim_upload(upload.key, message.author_id, message.conversation_id);
        if (!finished) return refused(400, texts::kInvalidAttachment);
        NewAttachment attachment{.conversation_id = message.conversation_id,
                                 .token = random_token(),
                                 .blob_key = finished->blob_key,
                                 .name = upload.name,
                                 .content_type = finished->content_type,
                                 .size = finished->size};
        // Width and height are extras: if the blob is not found or its format is not understood,
        // they stay unset and the message is still sent.
        if (finished->content_type.starts_with("image/")) {
            if (auto blob = services_.blobs.find(finished->blob_key)) {
                if (auto size = picture_size(blob->file)) {
                    attachment.width = size->width;
                    attachment.height = size->height;
                }
            }
        }
        attachments.push_back(std::move(attachment));
    }
    // A forwarded file shares the stored blob through the same `blob_key`, but gets its own token
    // and belongs to the new conversation. Its dimensions are copied, so the picture is not read
    // again.
    for (const auto& copied : message.copied_attachments) {
        attachments.push_back({.conversation_id = message.conversation_id,
                               .token = random_token(),
                               .blob_key = copied.blob_key,
                               .name = copied.name,
                               .content_type = copied.content_type,
                               .size = copied.size,
                               .width = copied.width,
                               .height = copied.height});
    }
    const auto id = services_.messages.insert({.conversation_id = message.conversation_id,
                                               .author_id = message.author_id,
                                               .text = message.text,
                                               .reply_to_id = message.reply_to_id,
                                               .mention_ids = message.mention_ids,
                                               .forwarded_name = message.forwarded_name,
                                               .forwarded_context = message.forwarded_context,
                                               .created_at = now_ms()});
    // Attachments are gathered first and written last because they need the id that only the
    // insert yields.
    for (auto& attachment : attachments) {
        attachment.message_id = id;
        services_.attachments.add_attachment(attachment);
    }
    // Only the id is filled in. Callers that need the full record look it up by that id.
    MessageRecord stored;
    stored.id = id;
    return {stored, 200, {}};
}

SendOutcome MessageSender::send(const OutgoingMessage& message, const FileLinks& links) {
    auto outcome = services_.database.write([&](storage::Connection&) { return store(message); });
    if (!outcome.message) return outcome;
    auto record = services_.messages.find(outcome.message->id);
    // The lookup runs after the transaction, so the message may no longer be found by then.
    if (!record) return refused(404, texts::kMessageNotFound);
    announce(*record, message, links);
    return {std::move(record), 200, {}};
}

void MessageSender::announce(const MessageRecord& message, const OutgoingMessage& sent,
                             const FileLinks& links) {
    services_.events.to_room(message.conversation_id, "korvel:message", message_json(message, links));
    auto info = services_.conversations.find(message.conversation_id);
    // Without the conversation there is no place to name, so the notices are skipped; the room
    // event has already gone out.
    if (!info) return;
    const auto author = accounts::display_name(services_.accounts, sent.author_id).value_or("Alguém");
    const auto place = place_of(*info);
    std::optional<std::int64_t> replied_author;
    if (message.reply_to_id) {
        if (auto parent = services_.messages.owner_of(*message.reply_to_id))
            replied_author = parent->author_id;
    }
    // The mentioned ids come from the client, so they are first narrowed to members of this
    // conversation. Authors who mention themselves get no notice.
    for (const auto user_id : services_.messages.members_among(message.conversation_id, sent.mention_ids)) {
        if (user_id == sent.author_id) continue;
        services_.tell({.user_id = user_id,
                        .kind = "mention",
                        .actor_id = sent.author_id,
                        .summary = author + " mencionou você" + place + ".",
                        .channel_id = message.conversation_id});
    }
    // Replying to yourself is silent. Someone who is both mentioned and replied to is told twice,
    // once for each kind.
    if (replied_author && *replied_author != sent.author_id) {
        services_.tell({.user_id = *replied_author,
                        .kind = "reply",
                        .actor_id = sent.author_id,
                        .summary = author + " respondeu à sua mensagem" + place + ".",
                        .channel_id = message.conversation_id});
    }
}

}  // namespace korvel::conversations
