#pragma once

#include "modules/module_context.h"

namespace korvel::preferences {

// `GET` and `POST /api/korvel/preferences`: the client's preferences follow the person to every device.
void install(ModuleContext& context);

}  // namespace korvel::preferences
