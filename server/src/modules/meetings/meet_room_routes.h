#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/router.h"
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
};

// POST /api/korvel/meet/room {key, title} -> {codigo, base}: the same key always gives the same room.
void add_meet_room_routes(http::Router& router, MeetRoomStore& rooms, MeetRoomRouteOptions options);

}  // namespace korvel::meetings
