#pragma once

#include "modules/module_context.h"

namespace korvel::accounts {

// Accounts and sessions: sign-in by password, one-time code and second factor with their limits, password
// recovery, the signed-in user, and the session check of the realtime channel. Offers the account store and
// the sessions.
void install(ModuleContext& context);

}  // namespace korvel::accounts
