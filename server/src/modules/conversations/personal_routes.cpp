/*
 * Serves a person's own drafts, saved messages and scheduled messages over HTTP. The body types
 * read and check the JSON before a handler runs, and the handlers work on the pool with the
 * signed-in user's id taken from the request context. Draft routes carry the conversation in their
 * path and are guarded by membership there; scheduling names it in the body, so its handler checks
 * membership itself. A newly scheduled message is stored first, and then the scheduler is woken.
 */
#include "modules/conversations/personal_routes.h"

#include "http/pool_handlers.h"
#include "modules/conversations/conversation_texts.h"
#include "modules/conversations/guards.h"
#include "modules/conversations/route_support.h"
#include "util/clock.h"

namespace korvel::conversations {
namespace {

using http::RequestContext;
using http::Response;

// Caps both the saved and the scheduled list; there is no paging beyond it.
constexpr std::size_t kMaxListed = 500;
// How far ahead a message may be scheduled.
constexpr std::int64_t kMaxScheduleAheadMs = 366LL * 24 * 3600 * 1000;

// A draft may be empty: an absent "text" reads as "", unlike in `ScheduleBody`, which requires
// some.
struct DraftBody {
    std::string text;
    std::optional<std::int64_t> reply_to_id;

    static DraftBody read(http::BodyReader& body, const Json& json) {
        DraftBody draft{body.optional_text("text").value_or(""), read_optional_id(body, json, "replyToId")};
        // The limit counts bytes, not characters, so an accented letter in UTF-8 uses two or more.
        if (draft.text.size() > kMaxTextBytes) body.fail(std::string(texts::kMessageTooLong));
        return draft;
    }
};

// Fields are filled in declaration order by the braces in `read`, where the 0 holds the place of
// `scheduled_at` until the time is parsed.
struct ScheduleBody {
    std::optional<std::int64_t> conversation_id;
    std::string text;
    std::int64_t scheduled_at = 0;
    std::vector<std::int64_t> mention_ids;

    static ScheduleBody read(http::BodyReader& body, const Json& json) {
        ScheduleBody schedule{read_optional_id(body, json, "channelId"),
                              body.text("text", texts::kEmptyMessage), 0,
                              read_id_list(body, json, "mentionIds", kMaxMentions)};
        // The handler dereferences `conversation_id` without looking, so a body lacking it has to
        // be failed here.
        if (!schedule.conversation_id) body.fail(std::string(texts::kConversationNotFound));
        if (schedule.text.size() > kMaxTextBytes) body.fail(std::string(texts::kMessageTooLong));
        // An absent or non-numeric time leaves 0, which the range check below turns down.
        if (json.is_object() && json.contains("scheduledAt") && json["scheduledAt"].is_number())
            schedule.scheduled_at = json["scheduledAt"].get<std::int64_t>();
        // Times are in milliseconds since the epoch. One already past is accepted and is simply
        // due at the scheduler's next look. The upper bound is 366 days, or 31,622,400,000 ms,
        // ahead of now, which needs 64-bit arithmetic.
        if (schedule.scheduled_at <= 0 || schedule.scheduled_at > now_ms() + kMaxScheduleAheadMs)
            body.fail(std::string(texts::kInvalidSchedule));
        return schedule;
    }
};

void add_draft_routes(http::Router& router, ConversationServices& services) {
    // The guard is given "id", the name of the path parameter that holds the conversation, so the
    // two must be changed together.
    router.add({"GET", "/api/korvel/channels/{id:int}/draft",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool([&services](RequestContext& context) {
                    auto draft = services.drafts.find(context.user->id, context.id("id"));
                    // Having no draft is a normal answer, not an error: 204 with no body.
                    if (!draft) return http::empty_response(204);
                    // The reply id goes out as text, or as an explicit null, so the key is present
                    // either way.
                    return http::json_response(
                        200, {{"text", draft->text},
                              {"replyToId",
                               draft->reply_to_id ? Json(id_text(*draft->reply_to_id)) : Json(nullptr)}});
                })});
    router.add({"POST", "/api/korvel/channels/{id:int}/draft",
                http::Access::signed_in().guarded(conversation_member(services, "id")),
                http::on_pool_with<DraftBody>([&services](RequestContext& context, const DraftBody& body) {
                    services.drafts.save(context.user->id, context.id("id"), {body.text, body.reply_to_id});
                    return ok_response();
                })});
}

void add_saved_routes(http::Router& router, ConversationServices& services) {
    router.add({"GET", "/api/korvel/saved-messages", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    auto list = Json::array();
                    // The label is asked for with the viewer's id as well as the conversation's,
                    // once per entry.
                    for (const auto& saved : services.saved.saved_of(context.user->id, kMaxListed))
                        list.push_back(
                            saved_json(saved, services.label_for(saved.conversation_id, context.user->id)));
                    return http::json_response(200, list);
                })});
}

void add_scheduled_routes(http::Router& router, ConversationServices& services, MessageScheduler& scheduler) {
    router.add({"GET", "/api/korvel/scheduled-messages", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    auto list = Json::array();
                    for (const auto& entry : services.scheduled.of_user(context.user->id, kMaxListed))
                        list.push_back(scheduled_json(
                            entry, services.label_for(entry.conversation_id, context.user->id)));
                    return http::json_response(200, list);
                })});
    router.add({"POST", "/api/korvel/scheduled-messages", http::Access::signed_in(),
                http::on_pool_with<ScheduleBody>([&services, &scheduler](RequestContext& context,
                                                                         const ScheduleBody& body) {
                    // This covers membership at the time of scheduling only;
                    // `MessageSender::store` checks again when the message falls due.
                    if (auto refusal = refuse_non_member(services, *body.conversation_id, context.user->id))
                        return *refusal;
                    const auto id = services.scheduled.create({.user_id = context.user->id,
                                                               .conversation_id = *body.conversation_id,
                                                               .text = body.text,
                                                               .mention_ids = body.mention_ids,
                                                               .scheduled_at = body.scheduled_at});
                    // Must come after `create`, so the scheduler's next look can find the new
                    // entry. Without it, a message due in 5 seconds could wait out a sleep of up
                    // to 30.
                    scheduler.wake();
                    return http::json_response(200, {{"id", id_text(id)}});
                })});
    router.add({"POST", "/api/korvel/scheduled-messages/{id:int}/cancel", http::Access::signed_in(),
                http::on_pool([&services](RequestContext& context) {
                    // The caller's id goes along so that only their own entry is cancelled. The
                    // scheduler needs no wake: if it was sleeping towards this entry, it wakes,
                    // finds nothing due and sleeps again.
                    switch (services.scheduled.cancel(context.id("id"), context.user->id)) {
                        case CancelOutcome::cancelled:
                            return ok_response();
                        // The entry is the caller's but no longer waiting, for instance because it
                        // was already sent.
                        case CancelOutcome::not_pending:
                            return http::error_response(409, texts::kScheduledNotPending);
                        case CancelOutcome::not_found:
                            break;
                    }
                    // Someone else's looks the same as none.
                    return http::error_response(403, texts::kScheduledNotFound);
                })});
}

}  // namespace

// The handlers keep references to `services` and `scheduler`, so both must outlive the router's
// use of them.
void add_personal_routes(http::Router& router, ConversationServices& services, MessageScheduler& scheduler) {
    add_draft_routes(router, services);
    add_saved_routes(router, services);
    add_scheduled_routes(router, services, scheduler);
}

}  // namespace korvel::conversations
