#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/accounts/account_store.h"
#include "modules/calls/call_log.h"
#include "modules/channel/korvel_events.h"
#include "modules/conversations/conversation_store.h"
#include "util/blocking_pool.h"

namespace korvel::meetings {

// Whether a ring names one of this service's call rooms (room code, meeting server address).
using CallRoomCheck = std::function<bool(std::string_view code, std::string_view base)>;

// The call signalling between members of a conversation on the realtime channel: "korvel:call:ring",
// "korvel:call:cancel", "korvel:call:decline" and "korvel:call:accept" go to the people they name, when the
// sender and every one of them belong to the conversation, as "korvel:call:ring", "korvel:call:cancelled",
// "korvel:call:declined" and "korvel:call:accepted". A ring that names anything but one of this service's
// rooms is not relayed. Each is declared with its payload type and the check that the sender and the people
// it names belong to the conversation, and written to the call history before it is relayed. Installs its
// handlers when built; keep it alive while the server runs.
class CallRelays {
  public:
    CallRelays(realtime::Namespace& nsp, channel::KorvelEvents& events,
               conversations::ConversationStore& conversations, accounts::AccountStore& accounts,
               calls::CallLog& log, CallRoomCheck is_call_room, BlockingPool& pool,
               boost::asio::any_io_executor executor);
    CallRelays(const CallRelays&) = delete;
    CallRelays& operator=(const CallRelays&) = delete;

  private:
    channel::KorvelEvents& events_;
    accounts::AccountStore& accounts_;
    calls::CallLog& log_;
    CallRoomCheck is_call_room_;
};

}  // namespace korvel::meetings
