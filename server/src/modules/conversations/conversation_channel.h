#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <optional>

#include "modules/accounts/account_store.h"
#include "modules/channel/korvel_events.h"
#include "modules/conversations/conversation_store.h"
#include "realtime/socket_server.h"
#include "util/blocking_pool.h"

namespace korvel::conversations {

// The conversations' side of the realtime channel on "/" (sockets there are signed in): a socket joins its
// person's conversation rooms while it is admitted and on "korvel:subscribe", and "korvel:typing" goes to the
// others in the conversation; both only from a member of the conversation they name. Lookups run on the
// blocking pool, and the coroutines waiting for them on `executor`.
// Installs its handlers when built (after the session check); keep it alive while the server runs.
class ConversationChannel {
  public:
    ConversationChannel(realtime::Namespace& nsp, channel::KorvelEvents& events,
                        ConversationStore& conversations, accounts::AccountStore& accounts,
                        BlockingPool& pool, boost::asio::any_io_executor executor);
    ConversationChannel(const ConversationChannel&) = delete;
    ConversationChannel& operator=(const ConversationChannel&) = delete;

  private:
    boost::asio::awaitable<std::optional<realtime::Json>> admit(realtime::Socket& socket);
    // Seats the socket in the conversation's room, once its person's membership was checked.
    realtime::Json subscribe(realtime::Socket& socket, std::int64_t conversation_id);

    channel::KorvelEvents& events_;
    ConversationStore& conversations_;
    accounts::AccountStore& accounts_;
    BlockingPool& pool_;
    boost::asio::any_io_executor executor_;
};

}  // namespace korvel::conversations
