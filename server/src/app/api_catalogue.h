#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "http/router.h"
#include "realtime/socket_server.h"

namespace korvel::app {

// server/api/catalogue.json as the service was built with it.
std::string_view api_catalogue();

// How a route's access reads in the catalogue: "public", "session", "permission:<key>" or "address".
std::string access_name(const http::Access& access);

// Every way the routes of `router` and the events the namespaces of `sockets` take differ from what
// `catalogue` offers: one routed that it does not offer (a planned one included), one it offers that is not
// routed, or one whose access or guard is not the catalogue's. Empty when they agree.
std::vector<std::string> catalogue_differences(const nlohmann::json& catalogue, const http::Router& router,
                                               realtime::SocketServer& sockets);

// Throws std::runtime_error listing the differences from the built-in catalogue, if any.
void require_catalogue(const http::Router& router, realtime::SocketServer& sockets);

}  // namespace korvel::app
