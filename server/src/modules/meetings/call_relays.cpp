#include "modules/meetings/call_relays.h"

#include "modules/accounts/user_json.h"
#include "modules/meetings/call_payloads.h"
#include "util/clock.h"
#include "util/spawn.h"

namespace korvel::meetings {
namespace {

namespace asio = boost::asio;
using realtime::Ack;
using realtime::Json;
using realtime::Socket;

Json channel_only(std::int64_t conversation_id) { return {{"channelId", std::to_string(conversation_id)}}; }

}  // namespace

CallRelays::CallRelays(realtime::Namespace& nsp, channel::KorvelEvents& events,
                       conversations::ConversationStore& conversations, accounts::AccountStore& accounts,
                       calls::CallLog& log, CallRoomCheck is_call_room, BlockingPool& pool,
                       asio::any_io_executor executor)
    : events_(events),
      conversations_(conversations),
      accounts_(accounts),
      log_(log),
      is_call_room_(std::move(is_call_room)),
      pool_(pool),
      executor_(std::move(executor)) {
    nsp.on("korvel:call:ring", [this](Socket& socket, Json args, Ack) {
        auto ring = parse_call_ring(args);
        if (!ring || !is_call_room_(ring->codigo, ring->base)) return;
        Json payload = {{"channelId", std::to_string(ring->channel_id)},
                        {"type", ring->type},
                        {"codigo", ring->codigo},
                        {"base", ring->base}};
        auto record = [this, conversation = ring->channel_id, callees = ring->to_user_ids, type = ring->type](
                          std::int64_t caller, const std::string&) {
            log_.rang(conversation, caller, callees, type, now_ms());
        };
        spawn_logged(executor_,
                     relay(socket.shared_from_this(), ring->channel_id, std::move(ring->to_user_ids),
                           "korvel:call:ring", std::move(payload), true, std::move(record)));
    });
    nsp.on("korvel:call:cancel", [this](Socket& socket, Json args, Ack) {
        auto cancel = parse_call_cancel(args);
        if (!cancel) return;
        auto record = [this, conversation = cancel->channel_id, callees = cancel->to_user_ids](
                          std::int64_t caller, const std::string& caller_name) {
            log_.cancelled(conversation, caller, caller_name, callees);
        };
        spawn_logged(executor_, relay(socket.shared_from_this(), cancel->channel_id,
                                      std::move(cancel->to_user_ids), "korvel:call:cancelled",
                                      channel_only(cancel->channel_id), false, std::move(record)));
    });
    nsp.on("korvel:call:decline", [this](Socket& socket, Json args, Ack) {
        if (auto answer = parse_call_answer(args))
            relay_answer(socket, *answer, "korvel:call:declined", false);
    });
    nsp.on("korvel:call:accept", [this](Socket& socket, Json args, Ack) {
        if (auto answer = parse_call_answer(args))
            relay_answer(socket, *answer, "korvel:call:accepted", true);
    });
}

void CallRelays::relay_answer(Socket& socket, const CallAnswer& answer, std::string event, bool accepted) {
    auto record = [this, conversation = answer.channel_id, caller = answer.to_user_id, accepted](
                      std::int64_t callee, const std::string&) {
        if (accepted) {
            log_.answered(conversation, callee, caller);
        } else {
            log_.declined(conversation, callee, caller);
        }
    };
    spawn_logged(executor_,
                 relay(socket.shared_from_this(), answer.channel_id, {answer.to_user_id}, std::move(event),
                       channel_only(answer.channel_id), false, std::move(record)));
}

asio::awaitable<void> CallRelays::relay(std::shared_ptr<Socket> socket, std::int64_t conversation_id,
                                        std::vector<std::int64_t> targets, std::string event, Json payload,
                                        bool from_sender, Record record) {
    const auto user_id = *socket->user_id();
    auto lookup = [this, conversation_id, user_id, &targets, &record]() -> std::optional<std::string> {
        auto members = targets;
        members.push_back(user_id);
        if (!conversations_.are_members(conversation_id, members)) return std::nullopt;
        auto name = accounts::display_name(accounts_, user_id);
        if (name) record(user_id, *name);
        return name;
    };
    auto name = co_await pool_.run(lookup);
    if (!name) co_return;
    if (from_sender) {
        payload["fromUserId"] = std::to_string(user_id);
        payload["fromName"] = *name;
    }
    events_.to_users(targets, event, std::move(payload));
}

}  // namespace korvel::meetings
