/*
 * Decides which browser origins may use the service and writes the matching CORS headers. One list
 * backs every check: the configured origins plus the desktop host's. A preflight answer gets no
 * Access-Control-Allow-Origin here, so it must pass through decorate as well, or the browser
 * rejects it.
 */
#include "http/cors.h"

#include <algorithm>

#include "http/error_texts.h"

namespace korvel::http {

CorsPolicy::CorsPolicy(std::vector<std::string> extra_origins) : origins_(std::move(extra_origins)) {
    origins_.emplace_back(kHostOrigin);
}

bool CorsPolicy::allows(std::string_view origin) const {
    // Compares whole strings, case included; a trailing slash or another port is a different
    // origin.
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

bool CorsPolicy::admits(std::optional<std::string_view> origin, std::optional<std::string_view> host) const {
    if (!origin || allows(*origin)) return true;
    if (!host || host->empty()) return false;
    for (const std::string_view scheme : {"http://", "https://"}) {
        // The length check leaves no room between scheme and host, so a longer name merely ending
        // in the host fails: "localhost:8080" (14 bytes) needs an origin of 21 or 22.
        if (origin->size() == scheme.size() + host->size() && origin->starts_with(scheme) &&
            origin->ends_with(*host)) {
            return true;
        }
    }
    return false;
}

void CorsPolicy::decorate(const Request& request, Response& response) const {
    // Set even for refused origins, since a cache must not reuse their answer for an admitted one.
    response.set_header("Vary", "Origin");
    auto origin = request.header("Origin");
    if (!origin || !allows(*origin)) return;
    // Browsers refuse "*" together with credentials, so the origin itself is echoed.
    response.set_header("Access-Control-Allow-Origin", std::string(*origin));
    response.set_header("Access-Control-Allow-Credentials", "true");
}

Response CorsPolicy::preflight(const Request& request) const {
    auto origin = request.header("Origin");
    if (!origin || !allows(*origin)) return error_response(403, texts::kOriginNotAllowed);
    Response response = empty_response(204);
    response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    auto requested = request.header("Access-Control-Request-Headers");
    response.set_header("Access-Control-Allow-Headers", requested && !requested->empty()
                                                            ? std::string(*requested)
                                                            : "Authorization, Content-Type");
    response.set_header("Access-Control-Max-Age", "600");
    return response;
}

}  // namespace korvel::http
