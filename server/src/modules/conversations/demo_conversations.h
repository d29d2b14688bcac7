#pragma once

#include <cstddef>

#include "modules/accounts/account_store.h"
#include "modules/conversations/conversation_store.h"
#include "storage/database.h"

namespace korvel::seed {

// Adds the demo organisation's conversations (teams with their channels, one of them with everyone, direct
// conversations and a group) to a database that has none yet; run after the demo people exist. Returns how
// many conversations were added. Blocks (storage).
std::size_t seed_demo_conversations(storage::Database& database,
                                    conversations::ConversationStore& conversations,
                                    accounts::AccountStore& accounts);

}  // namespace korvel::seed
