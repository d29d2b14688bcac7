#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <any>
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
#include "util/person_rate.h"

namespace korvel::http {

using PathParams = std::map<std::string, std::string, std::less<>>;
// The path's typed ids ("{id:int}"), already read: a route never sees one that is not an id.
using PathIds = std::map<std::string, std::int64_t, std::less<>>;

struct SessionUser {
    std::int64_t id;
    std::string session;               // the hash of the request's session token
    std::int64_t confirmed_at_ms = 0;  // when the password (or a code) was last given in that session
};

// What a guard sees of the request: its path, its caller, and a place to leave what it looked up (the
// message it found, say) for the handler, so the handler does not look again.
struct GuardInput {
    const PathIds& ids;
    const std::optional<SessionUser>& user;
    std::any& found;

    std::int64_t id(std::string_view name) const;
    std::int64_t user_id() const;
};

// A named check of the caller's right to the resource a route acts on, run on the blocking pool after the
// access rule and before the body is read. It answers the refusal, or nothing to let the request through.
// `ids` are the typed path ids it reads: the route's pattern must declare them.
struct Guard {
    std::string name;
    std::vector<std::string> ids;
    std::function<std::optional<Response>(GuardInput&)> check;
};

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
    // The caller's right to the route's resource, checked after the rule above (none: the rule is enough).
    std::optional<Guard> guard;
    // For a write that reaches many: how often one signed-in person may call it (429 past it), checked
    // before the guard; none: no limit of its own.
    PersonRate* rate = nullptr;

    static Access anyone() { return {Kind::Public, {}, {}, {}, {}, nullptr}; }
    static Access signed_in() { return {Kind::Session, {}, {}, {}, {}, nullptr}; }
    static Access holding(std::string permission_key) {
        return {Kind::Permission, std::move(permission_key), {}, {}, {}, nullptr};
    }
    static Access by_address(std::function<bool(const PathParams&)> check, std::string refusal_text) {
        return {Kind::Capability, {}, std::move(check), std::move(refusal_text), {}, nullptr};
    }
    // The same rule, with `resource_guard` checked after it: Access::signed_in().guarded(member("id")).
    Access guarded(Guard resource_guard) && {
        guard = std::move(resource_guard);
        return std::move(*this);
    }
    // The same rule, drawing on `limit` per person: Access::signed_in().rated(context.fan_out_rate()).
    Access rated(PersonRate& limit) && {
        rate = &limit;
        return std::move(*this);
    }
};

// How a route takes its body: parsed as JSON, or written to a file as it arrives (uploads; the handler finds
// it in `request.spooled`).
enum class BodyKind { json, spooled };

// What a handler gets: the request, its path parameters (and the typed ids among them), its JSON body (null
// when it had none), on routes that need a session the signed-in user, what the route's guard found, and the
// pool for blocking work.
struct RequestContext {
    const Request& request;
    PathParams params;
    PathIds ids;
    nlohmann::json body;
    std::optional<SessionUser> user;
    std::any found;
    BlockingPool& pool;

    // The typed path id `name` (declared "{name:int}" in the route's pattern).
    std::int64_t id(std::string_view name) const;
    // What the route's guard left for the handler.
    template <class T>
    const T& guarded() const {
        return std::any_cast<const T&>(found);
    }

    // Runs `work` away from the I/O threads (see BlockingPool::run; keep the work in a named local).
    template <class Fn>
    boost::asio::awaitable<std::invoke_result_t<Fn&>> blocking(Fn& work) {
        return pool.run(work);
    }
};

using Handler = std::function<boost::asio::awaitable<Response>(RequestContext&)>;

struct Route {
    std::string method;
    std::string pattern;  // e.g. "/api/korvel/users/{id}"
    // A segment "{name}" captures one path segment; "{name:int}" captures an id (a positive integer), and
    // any other text there answers 400 before the route's access is looked at further.
    std::vector<std::string> segments;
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
    PathIds ids;
    bool bad_id = false;  // a typed id of the path is not one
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

    // Throws std::invalid_argument for a route that cannot work as declared: a guard reading an id the
    // pattern does not type, a permission route naming no permission...
    void add(Spec spec);
    RouteMatch match(std::string_view method, std::string_view path) const;
    const std::vector<Route>& routes() const { return routes_; }

  private:
    std::vector<Route> routes_;
};

}  // namespace korvel::http
