#pragma once

#include <cstddef>

#include "storage/database.h"

namespace korvel::calls {

// A few days of calls among the demo people (answered, missed, declined, a group call), so the calls screen
// of a fresh demo has a history. Nothing when there are calls already. Returns how many were added.
std::size_t seed_demo_calls(storage::Database& db);

}  // namespace korvel::calls
