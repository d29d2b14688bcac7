#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modules/channel/korvel_events.h"
#include "modules/membership_endings.h"
#include "realtime/socket_server.h"

namespace korvel::conversations {

// The live side of conversation changes: the events each change sends, and moving people's sockets in and
// out of conversation rooms as their memberships change. Safe from any thread. Like the events, the moves
// made inside a transaction wait for its commit, and a rollback drops them.
class ConversationEvents {
  public:
    ConversationEvents(channel::KorvelEvents& events, realtime::Namespace& nsp,
                       const MembershipEndings& endings)
        : events_(events), nsp_(nsp), endings_(endings) {}

    // "korvel:channels" to every socket of these people: their lists changed.
    void lists_changed(const std::vector<std::int64_t>& user_ids);
    // Their open sockets hear the conversation from now on / no longer (and whatever else follows
    // membership, such as its call room, lets them go).
    void join(const std::vector<std::int64_t>& user_ids, std::int64_t conversation_id);
    void leave(const std::vector<std::int64_t>& user_ids, std::int64_t conversation_id);
    // Every socket in the conversation's room leaves it, on every node: the conversation is gone, and who
    // was subscribed matters, not who the members were.
    void close_room(std::int64_t conversation_id);
    // An event to the conversation's room.
    void to_room(std::int64_t conversation_id, std::string_view event, channel::Json payload);
    channel::KorvelEvents& events() { return events_; }

  private:
    channel::KorvelEvents& events_;
    realtime::Namespace& nsp_;
    const MembershipEndings& endings_;
};

}  // namespace korvel::conversations
