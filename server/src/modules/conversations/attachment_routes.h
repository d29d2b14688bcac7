#pragma once

#include "http/router.h"
#include "modules/conversations/conversation_services.h"

namespace korvel::conversations {

// Attachments: signing an upload for a member, the one-time upload address itself, the download addresses
// handed to members, and the list of files a person can reach.
void add_attachment_routes(http::Router& router, ConversationServices& services);

}  // namespace korvel::conversations
