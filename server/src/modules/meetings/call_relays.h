#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modules/accounts/account_store.h"
#include "modules/calls/call_log.h"
#include "modules/channel/korvel_events.h"
#include "modules/conversations/conversation_store.h"
#include "modules/meetings/call_payloads.h"
#include "util/blocking_pool.h"

namespace korvel::meetings {

// Whether a ring names one of this service's call rooms (room code, meeting server address).
using CallRoomCheck = std::function<bool(std::string_view code, std::string_view base)>;

// The call signalling between members of a conversation on the realtime channel: "korvel:call:ring",
// "korvel:call:cancel", "korvel:call:decline" and "korvel:call:accept" go to the people they name, when the
// sender and every one of them belong to the conversation, as "korvel:call:ring", "korvel:call:cancelled",
// "korvel:call:declined" and "korvel:call:accepted". A ring that names anything but one of this service's
// rooms is not relayed. Each one relayed is written to the call history first. Installs its handlers when
// built; keep it alive while the server runs.
class CallRelays {
  public:
    CallRelays(realtime::Namespace& nsp, channel::KorvelEvents& events,
               conversations::ConversationStore& conversations, accounts::AccountStore& accounts,
               calls::CallLog& log, CallRoomCheck is_call_room, BlockingPool& pool,
               boost::asio::any_io_executor executor);
    CallRelays(const CallRelays&) = delete;
    CallRelays& operator=(const CallRelays&) = delete;

  private:
    // What a relayed signal writes to the call history, given the sender and the sender's name; blocks.
    using Record = std::function<void(std::int64_t sender_id, const std::string& sender_name)>;

    // Sends `payload` to `targets` when the sender and every target belong to the conversation, once `record`
    // has run; the sender's id and name are added to it when `from_sender`.
    boost::asio::awaitable<void> relay(std::shared_ptr<realtime::Socket> socket, std::int64_t conversation_id,
                                       std::vector<std::int64_t> targets, std::string event,
                                       realtime::Json payload, bool from_sender, Record record);
    // An answer to a ring goes back to the caller as `event`.
    void relay_answer(realtime::Socket& socket, const CallAnswer& answer, std::string event, bool accepted);

    channel::KorvelEvents& events_;
    conversations::ConversationStore& conversations_;
    accounts::AccountStore& accounts_;
    calls::CallLog& log_;
    CallRoomCheck is_call_room_;
    BlockingPool& pool_;
    boost::asio::any_io_executor executor_;
};

}  // namespace korvel::meetings
