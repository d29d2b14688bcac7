#pragma once

#include "modules/module_context.h"

namespace korvel::presence {

// Presence: a person online from their first socket to their last, and the presence and status line each
// chooses, announced to everyone. Needs the channel.
void install(ModuleContext& context);

}  // namespace korvel::presence
