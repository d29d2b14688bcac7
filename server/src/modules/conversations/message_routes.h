#pragma once

#include "http/router.h"
#include "modules/conversations/conversation_services.h"
#include "modules/conversations/message_sender.h"

namespace korvel::conversations {

// Messages: the pages of a conversation, sending, forwarding, and what members do to a message (edit, delete,
// pin, react, save, report). Those told to the conversation's members draw on `broadcast_writes`.
void add_message_routes(http::Router& router, ConversationServices& services, MessageSender& sender,
                        PersonRate& broadcast_writes);

}  // namespace korvel::conversations
