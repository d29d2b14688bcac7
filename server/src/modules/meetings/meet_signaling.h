#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "modules/accounts/account_store.h"
#include "modules/calls/call_log.h"
#include "modules/meetings/ice_servers.h"
#include "modules/meetings/meet_room_store.h"
#include "realtime/socket_server.h"
#include "util/blocking_pool.h"

namespace korvel::meetings {

// Whether the user belongs to the conversation; runs on the blocking pool.
using ConversationMembership = std::function<bool(std::string_view conversation_id, std::int64_t user_id)>;

// The meeting signaling of the call windows on one namespace whose sockets are signed in: a socket "join"s an
// issued room it is admitted to (a call's: being a member of its conversation now; an agenda event's or a
// meeting's: having opened it, as the service keeps no invitations), shown by its account's name; it learns
// the ICE servers and the others present, and from then on its "signal"s go to one other participant and its
// flag changes to everybody else in the room. Who enters and leaves a call's room goes to the call history.
class MeetSignaling {
  public:
    MeetSignaling(realtime::Namespace& nsp, MeetRoomStore& rooms, accounts::AccountStore& accounts,
                  ConversationMembership is_member, calls::CallLog& call_log, BlockingPool& pool,
                  IceSettings ice, boost::asio::any_io_executor executor);
    MeetSignaling(const MeetSignaling&) = delete;
    MeetSignaling& operator=(const MeetSignaling&) = delete;

    // People who left a conversation (everybody, when `user_ids` is empty: it is gone) lose its call: their
    // sockets in it are disconnected on every node, and its code is retired so the next call gets a new one.
    // Blocks (storage).
    void members_left(std::int64_t conversation_id, const std::vector<std::int64_t>& user_ids);

  private:
    struct Participant {
        std::string nome;
        realtime::Json media_state;        // the last "media-state", null until one came
        realtime::Json participant_state;  // the last "participant-state", null until one came
    };
    using Room = std::map<std::string, Participant>;  // by socket id

    struct Admission {
        std::optional<std::string_view> refusal;
        std::string key;   // of the room, when admitted
        std::string nome;  // the account's name
    };

    // `attempt` numbers the socket's joins: only its latest one may take effect. `nome` is what the client
    // said its name is, when it said.
    boost::asio::awaitable<void> join(std::shared_ptr<realtime::Socket> socket, std::string code,
                                      std::optional<std::string> nome, std::uint64_t attempt,
                                      realtime::Ack ack);
    // Whether the socket's person may enter the room of `code`. Blocks (storage).
    Admission admit(std::int64_t user_id, const std::string& code, const std::optional<std::string>& nome);
    // Moves the socket into the room, out of any other; false when it left or joined again meanwhile. `peers`
    // gets the others present.
    bool enter(realtime::Socket& socket, const std::string& code, const Admission& admission,
               std::uint64_t attempt, Room& peers);
    void leave_locked(realtime::Socket& socket);
    void relay_signal(realtime::Socket& socket, const realtime::Json& payload);
    // Keeps the sender's latest flags and hands them, with its socket id, to the rest of its room.
    void relay_state(realtime::Socket& socket, std::string_view event, realtime::Json state,
                     realtime::Json Participant::*slot);
    // Queues a visit's start or end for the call history, when `key` is a call's room; under the lock, so a
    // socket's two are queued in order.
    void record_visit_locked(const realtime::Socket& socket, std::string_view key, bool entered);

    realtime::Namespace& nsp_;
    MeetRoomStore& rooms_store_;
    accounts::AccountStore& accounts_;
    const ConversationMembership is_member_;
    calls::CallLog& call_log_;
    BlockingPool& pool_;
    BlockingPool::Serial visits_;  // the call room visits, in the order they happen
    const IceSettings ice_;
    boost::asio::any_io_executor executor_;

    // Joins and leaves of one socket take effect in order under it, room channels included.
    std::mutex mutex_;
    std::unordered_map<std::string, std::uint64_t> attempts_;  // socket id -> its latest join
    std::unordered_map<std::string, Room> rooms_;              // by room code
    std::unordered_map<std::string, std::string> room_of_;     // socket id -> room code
    std::unordered_map<std::string, std::string> key_of_;      // room code -> room key, while occupied
};

}  // namespace korvel::meetings
