#pragma once

#include <cstddef>

#include "modules/accounts/account_store.h"
#include "modules/conversations/conversation_store.h"

namespace korvel::seed {

// Adds the demo organisation's conversations (a channel with everyone, team channels, direct conversations
// and a group) to a database that has none yet; run after the demo people exist. Returns how many were added.
// Blocks (storage).
std::size_t seed_demo_conversations(conversations::ConversationStore& conversations,
                                    accounts::AccountStore& accounts);

}  // namespace korvel::seed
