/*
 * Wires the call history together: one CallLog shared by the route, the other modules and the
 * context that keeps it alive.
 */
#include "modules/calls/install.h"

#include <spdlog/spdlog.h>

#include "modules/activity/activity_feed.h"
#include "modules/calls/call_log.h"
#include "modules/calls/call_routes.h"
#include "modules/calls/demo_calls.h"

namespace korvel::calls {

void install(ModuleContext& context) {
    auto log = std::make_shared<CallLog>(context.database, context.services.need<activity::ActivityFeed>());
    add_call_routes(context.router, *log);
    context.services.provide(*log);
    context.add_demo_seed([&database = context.database] {
        spdlog::info("demo organisation: {} calls added", seed_demo_calls(database));
    });
    // Comes last because the move empties `log`, which the lines above still dereference.
    context.keep.push_back(std::move(log));
}

}  // namespace korvel::calls
