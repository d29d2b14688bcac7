/*
 * Installs four realtime handlers that pass call signals between members of a conversation. An
 * event is parsed into its payload type, checked by a guard built from its targets, written to the
 * call log and then sent on to the people it names. The handlers share the references held by the
 * object, so they depend on it staying alive.
 */
#include "modules/meetings/call_relays.h"

#include "modules/accounts/user_json.h"
#include "modules/meetings/call_payloads.h"
#include "realtime/event_routes.h"
#include "util/clock.h"

namespace korvel::meetings {
namespace {

using realtime::Json;
using realtime::Socket;

constexpr const char* kInvalidCall = "Chamada inválida.";
constexpr const char* kNotInConversation = "Conversa não encontrada.";

// The id goes out as a string, as it does in the ring payload.
Json channel_only(std::int64_t conversation_id) { return {{"channelId", std::to_string(conversation_id)}}; }

// The sender and every person the call signal is for belong to the conversation it names.
template <class Call>
realtime::EventGuard<Call> callers_in_conversation(conversations::ConversationStore& conversations) {
    return {"conversation_members(payload)",
            {},
            [&conversations](std::int64_t user_id, const Call& call) -> std::optional<std::string> {
                // The sender is added to the targets so that one query covers both. No value means
                // the call may pass; a text is the reason for refusing it.
                std::vector<std::int64_t> members = call.targets();
                members.push_back(user_id);
                if (conversations.are_members(call.channel_id, members)) return std::nullopt;
                return kNotInConversation;
            }};
}

}  // namespace

CallRelays::CallRelays(realtime::Namespace& nsp, channel::KorvelEvents& events,
                       conversations::ConversationStore& conversations, accounts::AccountStore& accounts,
                       calls::CallLog& log, CallRoomCheck is_call_room, BlockingPool& pool,
                       boost::asio::any_io_executor executor)
    : events_(events), accounts_(accounts), log_(log), is_call_room_(std::move(is_call_room)) {
    const realtime::EventRuntime runtime{pool, std::move(executor)};
    realtime::add_event<CallRing>(
        nsp, runtime,
        {"korvel:call:ring", kInvalidCall, callers_in_conversation<CallRing>(conversations),
         [this](Socket& socket, const CallRing& ring) {
             // A ring that names anything but one of this service's rooms is not relayed.
             if (!is_call_room_(ring.codigo, ring.base)) return Json();
             // The caller's id and name come from the socket and the account, not from the
             // payload, so a client cannot ring under another name. Every path answers the same
             // empty Json, and the reply does not tell whether the ring went out.
             const auto user_id = *socket.user_id();
             const auto name = accounts::display_name(accounts_, user_id);
             if (!name) return Json();
             log_.rang(ring.channel_id, user_id, ring.to_user_ids, ring.type, now_ms());
             events_.to_users(ring.to_user_ids, "korvel:call:ring",
                              {{"channelId", std::to_string(ring.channel_id)},
                               {"type", ring.type},
                               {"codigo", ring.codigo},
                               {"base", ring.base},
                               {"fromUserId", std::to_string(user_id)},
                               {"fromName", *name}});
             return Json();
         }});
    realtime::add_event<CallCancel>(
        nsp, runtime,
        {"korvel:call:cancel", kInvalidCall, callers_in_conversation<CallCancel>(conversations),
         [this](Socket& socket, const CallCancel& cancel) {
             const auto user_id = *socket.user_id();
             // Without a name the log entry is skipped but the cancel still goes out, so the
             // callees' devices are told; a ring without a name is dropped entirely.
             if (const auto name = accounts::display_name(accounts_, user_id)) {
                 log_.cancelled(cancel.channel_id, user_id, *name, cancel.to_user_ids);
             }
             events_.to_users(cancel.to_user_ids, "korvel:call:cancelled", channel_only(cancel.channel_id));
             return Json();
         }});
    // Declining and accepting differ only in the event sent back and the log entry, so one handler
    // serves both pairs.
    for (const auto& [asked, answered] : {std::pair{"korvel:call:decline", "korvel:call:declined"},
                                          std::pair{"korvel:call:accept", "korvel:call:accepted"}}) {
        realtime::add_event<CallAnswer>(
            nsp, runtime,
            {asked, kInvalidCall, callers_in_conversation<CallAnswer>(conversations),
             [this, answered = std::string(answered)](Socket& socket, const CallAnswer& answer) {
                 const auto callee = *socket.user_id();
                 // The captured name is a std::string, so this compares the text; two plain
                 // character pointers would compare addresses.
                 if (answered == "korvel:call:accepted") {
                     log_.answered(answer.channel_id, callee, answer.to_user_id);
                 } else {
                     log_.declined(answer.channel_id, callee, answer.to_user_id);
                 }
                 events_.to_users({answer.to_user_id}, answered, channel_only(answer.channel_id));
                 return Json();
             }});
    }
}

}  // namespace korvel::meetings
