#pragma once

#include "modules/module_context.h"

namespace korvel::activity {

// The activity feed: `GET /api/korvel/activity`, `POST /api/korvel/activity/read-all`, and the `ActivityFeed`
// later modules record into. Needs the channel.
void install(ModuleContext& context);

}  // namespace korvel::activity
