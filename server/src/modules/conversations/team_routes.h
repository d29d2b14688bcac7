#pragma once

#include "http/router.h"
#include "modules/conversations/conversation_services.h"

namespace korvel::conversations {

// Teams: listing, discovering and joining them, their channels, and what their owners change.
void add_team_routes(http::Router& router, ConversationServices& services);

}  // namespace korvel::conversations
