#pragma once

#include "modules/module_context.h"

namespace korvel::conversations {

// Conversations: their store, their rooms on the realtime channel, subscriptions and typing. Needs accounts
// and the channel; offers the conversation store.
void install(ModuleContext& context);

}  // namespace korvel::conversations
