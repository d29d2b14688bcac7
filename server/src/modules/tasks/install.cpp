/*
 * Wires the tasks board into the server: store, routes and demo seed. The channel's events must
 * have been provided by a module installed earlier, or need throws.
 */
#include "modules/tasks/install.h"

#include <spdlog/spdlog.h>

#include "modules/channel/korvel_events.h"
#include "modules/tasks/demo_tasks.h"
#include "modules/tasks/task_routes.h"

namespace korvel::tasks {

void install(ModuleContext& context) {
    auto store = std::make_shared<TaskStore>(context.database);
    add_task_routes(context.router, *store, context.services.need<channel::KorvelEvents>(),
                    *context.broadcast_writes);
    context.add_demo_seed([&database = context.database] {
        spdlog::info("demo organisation: {} tasks added", seed_demo_tasks(database));
    });
    // The routes hold a plain reference to the store, so it is kept alive here.
    context.keep.push_back(std::move(store));
}

}  // namespace korvel::tasks
