#pragma once

#include <cstddef>

#include "storage/database.h"

namespace korvel::tasks {

// A few tasks on the demo organisation's board, once: nothing is added when there are tasks already, or when
// the demo people are missing. Answers how many it added.
std::size_t seed_demo_tasks(storage::Database& db);

}  // namespace korvel::tasks
