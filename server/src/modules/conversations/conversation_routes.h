#pragma once

#include "http/router.h"
#include "modules/conversations/conversation_services.h"

namespace korvel::conversations {

// The conversation list, direct conversations and groups, channel management, and each member's read
// position, favourite and muted flags.
void add_conversation_routes(http::Router& router, ConversationServices& services);

}  // namespace korvel::conversations
