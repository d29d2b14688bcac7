#pragma once

#include "modules/module_context.h"

namespace korvel::calls {

// The call history: its store (offered to the meetings, which see the calls happen) and its route. Needs the
// activity feed (missed calls are told there).
void install(ModuleContext& context);

}  // namespace korvel::calls
