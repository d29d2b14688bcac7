#include "modules/tasks/install.h"

#include "modules/tasks/task_routes.h"

namespace korvel::tasks {

void install(ModuleContext& context) {
    auto store = std::make_shared<TaskStore>(context.database);
    add_task_routes(context.router, *store, *context.events);
    context.keep.push_back(std::move(store));
}

}  // namespace korvel::tasks
