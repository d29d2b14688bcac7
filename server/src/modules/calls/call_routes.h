#pragma once

#include <nlohmann/json.hpp>

#include "http/router.h"
#include "modules/calls/call_log.h"

namespace korvel::calls {

// A call record as the client reads it: ids as text.
nlohmann::json call_json(const CallRecord& call);

// GET /api/korvel/calls: the caller's own calls, newest first.
void add_call_routes(http::Router& router, CallLog& log);

}  // namespace korvel::calls
