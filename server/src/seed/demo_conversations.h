#pragma once

#include <cstddef>

#include "conversations/conversation_store.h"
#include "storage/storage.h"

namespace korvel::seed {

// Adds the demo organisation's conversations (a channel with everyone, team channels, direct conversations
// and a group) to a database that has none yet; run after the demo people exist. Returns how many were added.
// Blocks (storage).
std::size_t seed_demo_conversations(conversations::ConversationStore& conversations,
                                    storage::AccountStore& accounts);

}  // namespace korvel::seed
