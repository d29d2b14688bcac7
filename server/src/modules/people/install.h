#pragma once

#include "modules/module_context.h"

namespace korvel::people {

// People: the organisation's directory and chart, one person's card, lookup by address (people outside the
// organisation included), the user's own profile and picture. Needs the accounts.
void install(ModuleContext& context);

}  // namespace korvel::people
