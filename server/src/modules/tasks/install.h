#pragma once

#include "modules/module_context.h"

namespace korvel::tasks {

// The tasks board: its routes and store. Needs the channel and the conversations (a task may come from a
// message).
void install(ModuleContext& context);

}  // namespace korvel::tasks
