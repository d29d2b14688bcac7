/*
 * Registers the HTTP routes for reading, sending, forwarding and changing messages. Body structs
 * check the JSON first, and access guards establish that the caller belongs to the conversation or
 * may act on the message. Handlers for existing messages take the conversation from the
 * MessageOwner the guard left in the request context. Changes that others should see are written
 * to the database first and then announced to the conversation's room, while saving and reporting
 * announce nothing.
 */
#include "modules/conversations/message_routes.h"

#include "http/pool_handlers.h"
#include "http/query.h"
#include "modules/accounts/user_json.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/guards.h"
#include "modules/conversations/route_support.h"

namespace korvel::conversations {
namespace {

using http::RequestContext;
using http::Response;

constexpr std::size_t kDefaultPage = 50;
constexpr std::size_t kMaxPage = 200;
constexpr std::size_t kMaxAttachments = 10;
// Counted in bytes, not characters: a family emoji of four people joined into one symbol already
// takes 25 bytes in UTF-8.
constexpr std::size_t kMaxEmojiBytes = 64;
constexpr std::size_t kMaxReasonBytes = 2000;

// An absent or null list means no attachments and is no error. One bad entry rejects the whole
// list, so a message is not sent with only some of its files.
std::vector<AttachmentDescriptor> read_descriptors(http::BodyReader& body, const Json& json) {
    std::vector<AttachmentDescriptor> descriptors;
    // The key is tested before it is indexed because the JSON is const, and operator[] cannot add
    // a missing key to a const object.
    if (!json.is_object() || !json.contains("attachments") || json["attachments"].is_null())
        return descriptors;
    const auto& list = json["attachments"];
    if (!list.is_array() || list.size() > kMaxAttachments) {
        body.fail(std::string(texts::kTooManyAttachments));
        return {};
    }
    for (const auto& item : list) {
        if (!item.is_object() || !item.contains("key") || !item["key"].is_string() ||
            item["key"].get_ref<const std::string&>().empty()) {
            body.fail(std::string(texts::kInvalidAttachment));
            return {};
        }
        // A missing or non-text name does not fail the request; it becomes an empty string, and
        // file_name_kept decides what is stored. The key, in contrast, is required.
        const auto name =
            item.contains("name") && item["name"].is_string() ? item["name"].get<std::string>() : "";
        descriptors.push_back({item["key"].get<std::string>(), file_name_kept(name)});
    }
    return descriptors;
}

struct SendBody {
    std::string text;
    std::optional<std::int64_t> reply_to_id;
    std::vector<std::int64_t> mention_ids;
    std::vector<AttachmentDescriptor> uploads;

    static SendBody read(http::BodyReader& body, const Json& json) {
        SendBody send{body.optional_text("text").value_or(""), read_optional_id(body, json, "replyToId"),
                      read_id_list(body, json, "mentionIds", kMaxMentions), read_descriptors(body, json)};
        // The limit applies to UTF-8 bytes, so a letter such as é counts as two.
        if (send.text.size() > kMaxTextBytes) body.fail(std::string(texts::kMessageTooLong));
        // Text made only of spaces, tabs or line breaks counts as empty, but is accepted when at
        // least one file comes with it.
        if (send.text.find_first_not_of(" \t\r\n") == std::string::npos && send.uploads.empty())
            body.fail(std::string(texts::kEmptyMessage));
        return send;
    }
};

struct EditBody {
    std::string text;

    // Unlike sending, editing requires the text field, since an edit carries no attachments that
    // could replace it.
    static EditBody read(http::BodyReader& body, const Json&) {
        EditBody edit{body.text("text", texts::kEmptyMessage)};
        if (edit.text.size() > kMaxTextBytes) body.fail(std::string(texts::kMessageTooLong));
        return edit;
    }
};

// A named array, because a string literal cannot be used directly as a template argument.
constexpr char kSaved[] = "saved";

struct ReactionBody {
    std::string emoji;

    static ReactionBody read(http::BodyReader& body, const Json&) {
        ReactionBody reaction{body.text("emoji", texts::kInvalidEmoji)};
        if (reaction.emoji.size() > kMaxEmojiBytes) body.fail(std::string(texts::kInvalidEmoji));
        return reaction;
    }
};

struct ReportBody {
    std::string reason;
    std::string details;

    // Both fields may be missing and then become empty. Text that is too long is cut by
    // utf8_prefix instead of failing the request, so length never prevents a report.
    static ReportBody read(http::BodyReader& body, const Json&) {
        ReportBody report{body.optional_text("reason").value_or(""),
                          body.optional_text("details").value_or("")};
        report.reason = utf8_prefix(std::move(report.reason), kMaxReasonBytes);
        report.details = utf8_prefix(std::move(report.details), kMaxReasonBytes);
        return report;
    }
};

struct ForwardBody {
    std::optional<std::int64_t> source_id;

    static ForwardBody read(http::BodyReader& body, const Json& json) {
        ForwardBody forward{read_optional_id(body, json, "sourceMessageId")};
        // The forward handler dereferences source_id without checking it, so a body lacking the id
        // has to be failed here.
        if (!forward.source_id) body.fail(std::string(texts::kMessageNotFound));
        return forward;
    }
};

// An outcome without a message is a refusal and carries its own status and problem text.
Response sent_response(const SendOutcome& outcome, const FileLinks& links) {
    if (!outcome.message) return http::error_response(outcome.status, outcome.problem);
    return http::json_response(200, message_json(*outcome.message, links));
}

// The route's guard covers only the target conversation, so membership in the source's
// conversation is checked here. The new message goes through the same sender as an ordinary one,
// but without the source's reply link or mentions.
Response forward(ConversationServices& services, MessageSender& sender, const RequestContext& context,
                 std::int64_t target_id, std::int64_t source_id) {
    const auto user_id = context.user->id;
    auto source = services.messages.find(source_id);
    // A missing or deleted message gets the same answer as one in a conversation the caller is not
    // in, so the reply does not reveal which ids exist.
    if (!source || !services.members.role_of(source->conversation_id, user_id))
        return http::error_response(403, texts::kMessageNotFound);
    OutgoingMessage message{.conversation_id = target_id, .author_id = user_id, .text = source->text};
    // A message that was already forwarded keeps its first name: if B forwards A's message and C
    // forwards that copy, it still names A. The argument of value_or is evaluated either way, so
    // the name lookup runs even when its result is not used. A source without an author gives an
    // empty name.
    message.forwarded_name = source->forwarded_name.value_or(
        source->author_id ? accounts::display_name(services.accounts, *source->author_id).value_or("") : "");
    // The context follows the same rule; otherwise it is the source conversation's label as the
    // forwarding person sees it.
    message.forwarded_context =
        source->forwarded_context.value_or(services.label_for(source->conversation_id, user_id).name);
    message.copied_attachments = source->attachments;
    return sent_response(sender.send(message, services.address.links_for(context.request.local)),
                         services.address.links_for(context.request.local));
}

// The handlers capture services and sender by reference, so both must outlive the router's use of
// these routes. Sending and forwarding share one PersonRate object with the other broadcasting
// writes, while reading is not rated.
void add_listing_and_sending(http::Router& router, ConversationServices& services, MessageSender& sender,
                             PersonRate& broadcast_writes) {
    router.add({"GET", "/api/korvel/channels/{id:int}/messages",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    const auto id = context.id("id");
                    const auto query = context.request.query();
                    const auto before = http::read_before(query);
                    if (before.error) return http::error_response(400, *before.error);
                    const auto limit = http::read_limit(query, kDefaultPage, kMaxPage);
                    if (limit.error) return http::error_response(400, *limit.error);
                    const auto links = services.address.links_for(context.request.local);
                    auto list = Json::array();
                    // Messages come oldest first and the bound is exclusive, so passing the first
                    // id of this page as the next bound fetches the page before it without
                    // overlap.
                    for (const auto& message : services.messages.list(id, limit.value, before.value))
                        list.push_back(message_json(message, links));
                    return http::json_response(200, list);
                })});
    router.add(
        {"POST", "/api/korvel/channels/{id:int}/messages",
         http::Access::signed_in().guarded(conversation_member(services, "id")).rated(broadcast_writes),
         http::on_pool_with<SendBody>([&services, &sender](RequestContext& context, const SendBody& body) {
             // Made once and used twice, for the sender and for the JSON of the answer.
             const auto links = services.address.links_for(context.request.local);
             return sent_response(sender.send({.conversation_id = context.id("id"),
                                               .author_id = context.user->id,
                                               .text = body.text,
                                               .reply_to_id = body.reply_to_id,
                                               .mention_ids = body.mention_ids,
                                               .uploads = body.uploads},
                                              links),
                                  links);
         })});
    router.add(
        {"POST", "/api/korvel/channels/{id:int}/forward",
         http::Access::signed_in().guarded(conversation_member(services, "id")).rated(broadcast_writes),
         http::on_pool_with<ForwardBody>(
             [&services, &sender](RequestContext& context, const ForwardBody& body) {
                 return forward(services, sender, context, context.id("id"), *body.source_id);
             })});
}

void add_author_actions(http::Router& router, ConversationServices& services, PersonRate& broadcast_writes) {
    router.add({"POST", "/api/korvel/messages/{id:int}",
                http::Access::signed_in().guarded(author_of_message(services, "id")).rated(broadcast_writes),
                http::on_pool_with<EditBody>([&services](RequestContext& context, const EditBody& body) {
                    const auto id = context.id("id");
                    services.messages.edit(id, body.text);
                    // Sent after the edit is stored, so a client that reloads on this event finds
                    // the new text.
                    services.events.to_room(context.guarded<MessageOwner>().conversation_id,
                                            "korvel:message-edit",
                                            {{"messageId", id_text(id)}, {"text", body.text}});
                    return ok_response();
                })});
    router.add({"POST", "/api/korvel/messages/{id:int}/delete",
                http::Access::signed_in().guarded(author_of_message(services, "id")).rated(broadcast_writes),
                http::on_pool([&services](RequestContext& context) {
                    const auto id = context.id("id");
                    services.messages.soft_delete(id);
                    // The guard read the owner before the deletion. Looking it up now would give
                    // nothing, because owner_of ignores deleted messages.
                    services.events.to_room(context.guarded<MessageOwner>().conversation_id,
                                            "korvel:message-delete", {{"messageId", id_text(id)}});
                    return ok_response();
                })});
}

// These routes are open to whoever passes the message_reader guard, not just the author. Pins and
// reactions reach the room and are rated; saving and reporting do neither.
void add_member_actions(http::Router& router, ConversationServices& services, PersonRate& broadcast_writes) {
    router.add({"POST", "/api/korvel/messages/{id:int}/pin",
                http::Access::signed_in().guarded(message_reader(services, "id")).rated(broadcast_writes),
                http::on_pool_with<FlagBody<kPinned>>(
                    [&services](RequestContext& context, const FlagBody<kPinned>& body) {
                        const auto id = context.id("id");
                        services.messages.set_pinned(id, body.value);
                        services.events.to_room(context.guarded<MessageOwner>().conversation_id,
                                                "korvel:message-pin",
                                                {{"messageId", id_text(id)}, {"pinned", body.value}});
                        return ok_response();
                    })});
    router.add(
        {"POST", "/api/korvel/messages/{id:int}/reactions",
         http::Access::signed_in().guarded(message_reader(services, "id")).rated(broadcast_writes),
         http::on_pool_with<ReactionBody>([&services](RequestContext& context, const ReactionBody& body) {
             const auto& message = context.guarded<MessageOwner>();
             const auto id = context.id("id");
             const auto user_id = context.user->id;
             // The same request adds or takes back a reaction, so the event carries the outcome in
             // "added" and clients need not work it out themselves.
             const auto change = services.reactions.toggle(id, user_id, body.emoji);
             services.events.to_room(message.conversation_id, "korvel:reaction",
                                     {{"messageId", id_text(id)},
                                      {"userId", id_text(user_id)},
                                      {"emoji", change.emoji},
                                      {"added", change.added}});
             // The author is told only of a reaction that was added by someone else. If user 7
             // reacts to their own message, or takes a reaction back, the room still gets the
             // event but no notice is made; a message without an author has nobody to tell.
             if (change.added && message.author_id && *message.author_id != user_id) {
                 const auto name = accounts::display_name(services.accounts, user_id).value_or("Alguém");
                 services.tell({.user_id = *message.author_id,
                                .kind = "reaction",
                                .actor_id = user_id,
                                .summary = name + " reagiu com " + change.emoji + " à sua mensagem.",
                                .channel_id = message.conversation_id});
             }
             return ok_response();
         })});
    router.add({"POST", "/api/korvel/messages/{id:int}/saved",
                http::Access::signed_in().guarded(message_reader(services, "id")),
                http::on_pool_with<FlagBody<kSaved>>(
                    [&services](RequestContext& context, const FlagBody<kSaved>& body) {
                        services.saved.set_saved(context.user->id, context.id("id"), body.value);
                        return ok_response();
                    })});
    router.add({"POST", "/api/korvel/messages/{id:int}/report",
                http::Access::signed_in().guarded(message_reader(services, "id")),
                http::on_pool_with<ReportBody>([&services](RequestContext& context, const ReportBody& body) {
                    // The text comes from the guard's lookup, so the report is given the wording
                    // found when the request was checked, without a second query.
                    services.saved.add_report(context.id("id"), context.user->id, body.reason, body.details,
                                              context.guarded<MessageOwner>().text);
                    return ok_response();
                })});
}

}  // namespace

void add_message_routes(http::Router& router, ConversationServices& services, MessageSender& sender,
                        PersonRate& broadcast_writes) {
    add_listing_and_sending(router, services, sender, broadcast_writes);
    add_author_actions(router, services, broadcast_writes);
    add_member_actions(router, services, broadcast_writes);
}

}  // namespace korvel::conversations
