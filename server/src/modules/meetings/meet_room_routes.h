#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/router.h"
#include "modules/channel/korvel_events.h"
#include "modules/conversations/conversation_store.h"
#include "modules/meetings/meet_room_store.h"
#include "modules/meetings/meet_signaling.h"
#include "modules/meetings/meeting_address.h"
#include "util/blocking_pool.h"

namespace korvel::meetings {

// Membership as the conversation store keeps it; an id that is not a conversation number belongs to nobody.
ConversationMembership members_of(conversations::ConversationStore& store);

struct MeetRoomRouteOptions {
    const MeetingAddress& address;
    ConversationMembership is_member;
    conversations::ConversationStore& conversations;
    channel::KorvelEvents& events;
    realtime::Namespace& channel;  // the signed-in windows' realtime channel
};

// POST /api/korvel/meet/room {key, title} -> {codigo, base}: the same key always gives the same room.
// POST /api/korvel/meet/channel {codigo, title} -> {id}: the conversation of the room's chat, with the caller
// in it (a call's room chats in the call's own conversation); only for someone the room lets in.
void add_meet_room_routes(http::Router& router, MeetRoomStore& rooms, MeetRoomRouteOptions options);

}  // namespace korvel::meetings
