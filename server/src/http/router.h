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
#include <type_traits>
#include <vector>

#include "http/message.h"
#include "util/blocking_pool.h"

namespace korvel::http {

using PathParams = std::map<std::string, std::string, std::less<>>;

// Who may call a route: anyone, a signed-in user, a signed-in user holding a permission key, or whoever
// holds an address the service handed out (an upload address: the capability stands for the session).
struct Access {
    enum class Kind { Public, Session, Permission, Capability };
    Kind kind = Kind::Session;
    std::string permission;  // with Kind::Permission
    // With Kind::Capability: whether the address's parameters still grant the request (blocking work, run
    // off the I/O threads before the body is read), and the text of the 403 when they do not.
    std::function<bool(const PathParams&)> grants;
    std::string refusal;

    static Access anyone() { return {Kind::Public, {}, {}, {}}; }
    static Access signed_in() { return {Kind::Session, {}, {}, {}}; }
    static Access holding(std::string permission_key) {
        return {Kind::Permission, std::move(permission_key), {}, {}};
    }
    static Access by_address(std::function<bool(const PathParams&)> check, std::string refusal_text) {
        return {Kind::Capability, {}, std::move(check), std::move(refusal_text)};
    }
};

// How a route takes its body: parsed as JSON, or written to a file as it arrives (uploads; the handler finds
// it in `request.spooled`).
enum class BodyKind { json, spooled };

struct SessionUser {
    std::int64_t id;
    std::string session;               // the hash of the request's session token
    std::int64_t confirmed_at_ms = 0;  // when the password (or a code) was last given in that session
};

// What a handler gets: the request, its path parameters, its JSON body (null when it had none), on routes
// that need a session the signed-in user, and the pool for blocking work.
struct RequestContext {
    const Request& request;
    PathParams params;
    nlohmann::json body;
    std::optional<SessionUser> user;
    BlockingPool& pool;

    // Runs `work` away from the I/O threads (see BlockingPool::run; keep the work in a named local).
    template <class Fn>
    boost::asio::awaitable<std::invoke_result_t<Fn&>> blocking(Fn& work) {
        return pool.run(work);
    }
};

using Handler = std::function<boost::asio::awaitable<Response>(RequestContext&)>;

struct Route {
    std::string method;
    std::string pattern;                // e.g. "/api/korvel/users/{id}"
    std::vector<std::string> segments;  // a segment "{name}" captures one path segment
    Access access;
    Handler handler;
    // Bytes the request body may have; none: the server's default.
    std::optional<std::size_t> body_limit;
    BodyKind body_kind = BodyKind::json;
};

struct RouteMatch {
    const Route* route = nullptr;  // null when nothing matched
    bool path_known = false;       // some route has this path, under another method
    PathParams params;
};

// Method + path pattern, e.g. add({"GET", "/api/korvel/users/{id}", Access::signed_in(), handler}).
class Router {
  public:
    struct Spec {
        std::string method;
        std::string pattern;
        Access access;
        Handler handler;
        std::optional<std::size_t> body_limit = std::nullopt;
        BodyKind body_kind = BodyKind::json;
    };

    void add(Spec spec);
    RouteMatch match(std::string_view method, std::string_view path) const;
    const std::vector<Route>& routes() const { return routes_; }

  private:
    std::vector<Route> routes_;
};

}  // namespace korvel::http
