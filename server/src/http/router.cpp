/*
 * Holds the route table and matches a method and path against it. `add` splits the pattern into
 * segments and checks the declaration before storing it, so a contradictory route throws when it
 * is added and not during a request. `match` splits the request path the same way and compares
 * segment by segment, collecting captures and typed ids. The first fitting route wins, so the
 * order of `add` calls matters.
 */
#include "http/router.h"

#include <algorithm>
#include <stdexcept>

#include "util/text.h"

namespace korvel::http {
namespace {

std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Empty segments are dropped, so "/a//b/" and "/a/b" both give "a" and "b".
        if (end > start) segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

constexpr std::string_view kIdType = ":int";

bool is_capture(std::string_view segment) {
    // A capture needs something between the braces; "{}" is a literal segment.
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// "{id:int}" -> "id", and whether it is typed.
std::pair<std::string, bool> capture_of(std::string_view segment) {
    auto inner = segment.substr(1, segment.size() - 2);
    if (inner.ends_with(kIdType)) return {std::string(inner.substr(0, inner.size() - kIdType.size())), true};
    return {std::string(inner), false};
}

bool match_segments(const std::vector<std::string>& pattern, const std::vector<std::string>& path,
                    RouteMatch& match) {
    if (pattern.size() != path.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (!is_capture(pattern[i])) {
            if (pattern[i] != path[i]) return false;
            continue;
        }
        auto [name, typed] = capture_of(pattern[i]);
        if (typed) {
            if (auto id = text::parse_id(path[i])) {
                match.ids.emplace(name, *id);
            } else {
                // The route still matches, so `match` stops here and tries no later one. For the
                // same method, "/users/me" must therefore be added before "/users/{id:int}".
                match.bad_id = true;
            }
        }
        // Typed captures keep their text here as well. `name` is moved only now because `ids`
        // needed it above.
        match.params.emplace(std::move(name), path[i]);
    }
    return true;
}

void check_declaration(const Router::Spec& spec, const std::vector<std::string>& segments) {
    if (spec.access.kind == Access::Kind::Permission && spec.access.permission.empty())
        throw std::invalid_argument("a permission route must name its permission");
    if (spec.access.kind == Access::Kind::Capability && !spec.access.grants)
        throw std::invalid_argument("an address-capability route must say what the address grants");
    std::vector<std::string> names;
    std::vector<std::string> typed;
    for (const auto& segment : segments) {
        if (!is_capture(segment)) continue;
        auto [name, is_typed] = capture_of(segment);
        // "{:int}" is what gives an empty name. A repeated name would lose its second value, since
        // `emplace` in `match_segments` keeps the first.
        if (name.empty() || std::ranges::find(names, name) != names.end())
            throw std::invalid_argument("route " + spec.pattern +
                                        " names a path parameter twice or not at all");
        names.push_back(name);
        if (is_typed) typed.push_back(std::move(name));
    }
    const auto& guard = spec.access.guard;
    if (!guard) return;
    if (guard->name.empty() || !guard->check)
        throw std::invalid_argument("route " + spec.pattern + " has a guard with no name or no check");
    // A guard may ask for `GuardInput::user_id`, which throws when there is no user, and the other
    // two kinds do not require one.
    if (spec.access.kind != Access::Kind::Session && spec.access.kind != Access::Kind::Permission)
        throw std::invalid_argument("route " + spec.pattern + ": a guard checks a signed-in caller");
    // Compared with the typed names only: for a plain "{id}" `id_in` would find nothing and throw
    // during the request.
    for (const auto& id : guard->ids) {
        if (std::ranges::find(typed, id) == typed.end())
            throw std::invalid_argument("route " + spec.pattern + ": guard " + guard->name + " reads {" + id +
                                        ":int}, which the pattern does not declare");
    }
}

std::int64_t id_in(const PathIds& ids, std::string_view name) {
    auto found = ids.find(name);
    // The name comes from code, not from the client, so a miss is a programming mistake.
    if (found == ids.end()) throw std::logic_error("no typed path id " + std::string(name));
    return found->second;
}

}  // namespace

std::int64_t GuardInput::id(std::string_view name) const { return id_in(ids, name); }

std::int64_t GuardInput::user_id() const {
    if (!user) throw std::logic_error("a guard ran without a signed-in caller");
    return user->id;
}

std::int64_t RequestContext::id(std::string_view name) const { return id_in(ids, name); }

void Router::add(Spec spec) {
    if (spec.pattern.empty() || spec.pattern.front() != '/')
        throw std::invalid_argument("route pattern must start with /");
    auto segments = split_path(spec.pattern);
    // Must run before the moves below, which empty `spec`; a throw here leaves the table
    // unchanged.
    check_declaration(spec, segments);
    routes_.push_back(Route{std::move(spec.method), std::move(spec.pattern), std::move(segments),
                            std::move(spec.access), std::move(spec.handler), spec.body_limit,
                            spec.body_kind});
}

RouteMatch Router::match(std::string_view method, std::string_view path) const {
    RouteMatch result;
    const auto segments = split_path(path);
    for (const auto& route : routes_) {
        // Fresh for each route, because a failed comparison may already have stored some captures.
        RouteMatch candidate;
        if (!match_segments(route.segments, segments, candidate)) continue;
        if (route.method != method) {
            // Lets the caller tell a wrong method from an unknown path. The search goes on, as a
            // later route may have the method.
            result.path_known = true;
            continue;
        }
        // Points into `routes_`, so a later `add` may reallocate the vector and leave it dangling:
        // add all routes before matching.
        candidate.route = &route;
        return candidate;
    }
    return result;
}

}  // namespace korvel::http
