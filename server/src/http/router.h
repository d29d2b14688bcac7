#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace korvel::http {

enum class Access { Public, Session };

struct SessionUser {
    std::int64_t id;
};

// What a handler gets: the request, its path parameters, its JSON body (null when it had none) and, on routes
// that need a session, the signed-in user.
struct RequestContext {
    const Request& request;
    std::map<std::string, std::string, std::less<>> params;
    nlohmann::json body;
    std::optional<SessionUser> user;
};

using Handler = std::function<boost::asio::awaitable<Response>(RequestContext&)>;

struct Route {
    std::string method;
    std::vector<std::string> segments;  // a segment "{name}" captures one path segment
    Access access;
    Handler handler;
};

struct RouteMatch {
    const Route* route = nullptr;  // null when nothing matched
    bool path_known = false;       // some route has this path, under another method
    std::map<std::string, std::string, std::less<>> params;
};

// Method + path pattern, e.g. add("GET", "/api/korvel/users/{id}", Access::Session, handler).
class Router {
  public:
    void add(std::string method, std::string_view pattern, Access access, Handler handler);
    RouteMatch match(std::string_view method, std::string_view path) const;

  private:
    std::vector<Route> routes_;
};

}  // namespace korvel::http
