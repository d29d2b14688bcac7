#pragma once

#include "modules/module_context.h"

namespace korvel::channel {

// The signed-in realtime channel's rooms and the "korvel:" events the other modules send through it.
void install(ModuleContext& context);

}  // namespace korvel::channel
