#include "http/router.h"

#include <stdexcept>

namespace korvel::http {
namespace {

std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) segments.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

bool is_capture(std::string_view segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

std::optional<std::map<std::string, std::string, std::less<>>> match_segments(
    const std::vector<std::string>& pattern, const std::vector<std::string>& path) {
    if (pattern.size() != path.size()) return std::nullopt;
    std::map<std::string, std::string, std::less<>> params;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (is_capture(pattern[i])) {
            params.emplace(pattern[i].substr(1, pattern[i].size() - 2), path[i]);
        } else if (pattern[i] != path[i]) {
            return std::nullopt;
        }
    }
    return params;
}

}  // namespace

void Router::add(Spec spec) {
    if (spec.pattern.empty() || spec.pattern.front() != '/')
        throw std::invalid_argument("route pattern must start with /");
    if (spec.access.kind == Access::Kind::Permission && spec.access.permission.empty())
        throw std::invalid_argument("a permission route must name its permission");
    if (spec.access.kind == Access::Kind::Capability && !spec.access.grants)
        throw std::invalid_argument("an address-capability route must say what the address grants");
    auto segments = split_path(spec.pattern);
    routes_.push_back(Route{std::move(spec.method), std::move(spec.pattern), std::move(segments),
                            std::move(spec.access), std::move(spec.handler), spec.body_limit,
                            spec.body_kind});
}

RouteMatch Router::match(std::string_view method, std::string_view path) const {
    RouteMatch result;
    const auto segments = split_path(path);
    for (const auto& route : routes_) {
        auto params = match_segments(route.segments, segments);
        if (!params) continue;
        if (route.method != method) {
            result.path_known = true;
            continue;
        }
        result.route = &route;
        result.params = std::move(*params);
        return result;
    }
    return result;
}

}  // namespace korvel::http
