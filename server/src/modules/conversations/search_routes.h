#pragma once

#include "http/router.h"
#include "modules/conversations/conversation_services.h"

namespace korvel::conversations {

// Searching messages and files, always within the caller's own conversations.
void add_search_routes(http::Router& router, ConversationServices& services);

}  // namespace korvel::conversations
