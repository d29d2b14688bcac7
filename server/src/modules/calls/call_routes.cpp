/*
 * Serves the call history over HTTP, turning each record that CallLog::list returns into a JSON
 * object.
 */
#include "modules/calls/call_routes.h"

#include "http/pool_handlers.h"
#include "util/clock.h"

namespace korvel::calls {

nlohmann::json call_json(const CallRecord& call) {
    auto with = nlohmann::json::array();
    for (const auto id : call.with_user_ids) with.push_back(std::to_string(id));
    return {{"id", std::to_string(call.id)},
            {"withUserIds", std::move(with)},
            {"type", call.type},
            {"direction", call.direction},
            {"ts", call.ts},
            {"durationSec", call.duration_sec}};
}

// The handler keeps a reference to `log`, which must outlive the router's use of it. It runs on
// the pool because list blocks, and reads context.user unchecked, so the route has to stay
// signed-in only.
void add_call_routes(http::Router& router, CallLog& log) {
    router.add({"GET", "/api/korvel/calls", http::Access::signed_in(),
                http::on_pool([&log](http::RequestContext& context) {
                    auto calls = nlohmann::json::array();
                    for (const auto& call : log.list(context.user->id, now_ms()))
                        calls.push_back(call_json(call));
                    return http::json_response(200, calls);
                })});
}

}  // namespace korvel::calls
