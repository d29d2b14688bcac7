#pragma once

#include <nlohmann/json.hpp>

#include "http/router.h"
#include "modules/channel/korvel_events.h"
#include "modules/tasks/task_store.h"

namespace korvel::tasks {

// A task as the client reads it: ids as text, `assigneeId` "" for nobody, `dueAt` null for none.
nlohmann::json task_json(const Task& task);

// GET and POST /api/korvel/tasks, POST /api/korvel/tasks/{taskId} and .../delete; every change is told to
// everyone signed in ("korvel:task", "korvel:task-delete") once it is stored, so the changes draw on
// `broadcast_writes`.
void add_task_routes(http::Router& router, TaskStore& store, channel::KorvelEvents& events,
                     PersonRate& broadcast_writes);

}  // namespace korvel::tasks
