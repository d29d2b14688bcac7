#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "modules/meetings/ice_servers.h"
#include "modules/meetings/meet_room_store.h"
#include "realtime/socket_server.h"
#include "util/blocking_pool.h"

namespace korvel::meetings {

// The meeting signaling of the call windows on one namespace: a socket "join"s an issued room (the code is
// the capability, the call window sends no session), learns the ICE servers and the others present, and from
// then on its "signal"s go to one other participant and its flag changes to everybody else in the room.
class MeetSignaling {
  public:
    MeetSignaling(realtime::Namespace& nsp, MeetRoomStore& rooms, BlockingPool& pool, IceSettings ice,
                  boost::asio::any_io_executor executor);
    MeetSignaling(const MeetSignaling&) = delete;
    MeetSignaling& operator=(const MeetSignaling&) = delete;

  private:
    struct Participant {
        std::string nome;
        realtime::Json media_state;        // the last "media-state", null until one came
        realtime::Json participant_state;  // the last "participant-state", null until one came
    };
    using Room = std::map<std::string, Participant>;  // by socket id

    // `attempt` numbers the socket's joins: only its latest one may take effect.
    boost::asio::awaitable<void> join(std::shared_ptr<realtime::Socket> socket, std::string code,
                                      std::string nome, std::uint64_t attempt, realtime::Ack ack);
    // Moves the socket into the room, out of any other; false when it left or joined again meanwhile. `peers`
    // gets the others present.
    bool enter(realtime::Socket& socket, const std::string& code, std::string nome, std::uint64_t attempt,
               Room& peers);
    void leave_locked(realtime::Socket& socket);
    void relay_signal(realtime::Socket& socket, const realtime::Json& payload);
    // Keeps the sender's latest flags and hands them, with its socket id, to the rest of its room.
    void relay_state(realtime::Socket& socket, std::string_view event, realtime::Json state,
                     realtime::Json Participant::*slot);

    realtime::Namespace& nsp_;
    MeetRoomStore& rooms_store_;
    BlockingPool& pool_;
    const IceSettings ice_;
    boost::asio::any_io_executor executor_;

    // Joins and leaves of one socket take effect in order under it, room channels included.
    std::mutex mutex_;
    std::unordered_map<std::string, std::uint64_t> attempts_;  // socket id -> its latest join
    std::unordered_map<std::string, Room> rooms_;              // by room code
    std::unordered_map<std::string, std::string> room_of_;     // socket id -> room code
};

}  // namespace korvel::meetings
