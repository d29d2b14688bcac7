#pragma once

#include "http/router.h"
#include "modules/conversations/conversation_services.h"
#include "modules/conversations/message_scheduler.h"

namespace korvel::conversations {

// What each person keeps for themselves: drafts, saved messages, scheduled messages.
void add_personal_routes(http::Router& router, ConversationServices& services, MessageScheduler& scheduler);

}  // namespace korvel::conversations
