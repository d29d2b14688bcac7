#pragma once

#include "modules/module_context.h"

namespace korvel::meetings {

// Calls and meetings: meeting rooms, the meeting signaling namespace "/meet" and the call signalling between
// members of a conversation. Needs accounts, the channel and conversations.
void install(ModuleContext& context);

}  // namespace korvel::meetings
