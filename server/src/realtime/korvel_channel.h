#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversations/conversation_store.h"
#include "presence/presence_store.h"
#include "realtime/korvel_events.h"
#include "realtime/presence_broadcast.h"
#include "realtime/socket_server.h"
#include "storage/storage.h"
#include "util/blocking_pool.h"

namespace korvel::realtime {

struct KorvelServices {
    conversations::ConversationStore& conversations;
    presence::PresenceStore& presence;
    storage::AccountStore& accounts;
    BlockingPool& pool;
    // Whether a ring names one of this service's call rooms (room code, meeting server address); a ring that
    // names anything else is not relayed.
    std::function<bool(std::string_view code, std::string_view base)> is_call_room;
};

// Korvel's side of the realtime channel on "/" (sockets there are signed in): conversation rooms joined while
// a socket is admitted and on "korvel:subscribe", the typing signal and the call signalling relayed between
// members of a conversation, and presence following a person's first and last connection. A socket's rooms
// stand for its person's memberships, so the frequent events (typing, subscribing again) need no lookup;
// the rest run on the blocking pool, and the coroutines waiting for them on `executor`. Installs its
// handlers when built (after the session check); keep it alive while the server runs.
class KorvelChannel {
  public:
    KorvelChannel(Namespace& nsp, KorvelEvents& events, KorvelServices services,
                  boost::asio::any_io_executor executor);
    KorvelChannel(const KorvelChannel&) = delete;
    KorvelChannel& operator=(const KorvelChannel&) = delete;

  private:
    using SocketRef = std::shared_ptr<Socket>;

    void install(Namespace& nsp);
    template <class Work>
    void spawn(Work work);

    boost::asio::awaitable<std::optional<Json>> admit(Socket& socket);
    boost::asio::awaitable<void> subscribe(SocketRef socket, std::int64_t conversation_id, Ack ack);
    boost::asio::awaitable<void> relay_typing(SocketRef socket, std::int64_t conversation_id);
    // Sends `payload` to `targets` when the sender and every target belong to the conversation; the sender's
    // id and name are added to it when `from_sender`.
    boost::asio::awaitable<void> relay_call(SocketRef socket, std::int64_t conversation_id,
                                            std::vector<std::int64_t> targets, std::string event,
                                            Json payload, bool from_sender);
    // The sender's display name, when the sender and every one of `others` belong to the conversation.
    boost::asio::awaitable<std::optional<std::string>> name_if_members(std::int64_t conversation_id,
                                                                       std::int64_t sender,
                                                                       std::vector<std::int64_t> others);

    KorvelEvents& events_;
    KorvelServices services_;
    boost::asio::any_io_executor executor_;
    PresenceBroadcast presence_;
};

}  // namespace korvel::realtime
