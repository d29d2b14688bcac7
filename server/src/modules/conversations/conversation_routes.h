#pragma once

#include "http/router.h"
#include "modules/conversations/conversation_services.h"

namespace korvel::conversations {

// The conversation list, direct conversations and groups, channel management, and each member's read
// position, favourite and muted flags.
void add_conversation_routes(http::Router& router, ConversationServices& services);

// What a member may do in a conversation, checked before anything is read: 403 for anyone else (an unknown
// conversation included, so ids reveal nothing).
std::optional<http::Response> refuse_non_member(ConversationServices& services, std::int64_t conversation_id,
                                                std::int64_t user_id);

}  // namespace korvel::conversations
