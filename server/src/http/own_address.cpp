/*
 * Builds the base URL from the public URL as it stands, or else from `local.address` and the
 * `port` argument, not `local.port`.
 */
#include "http/own_address.h"

namespace korvel::http {

std::string own_base_url(const std::optional<std::string>& public_url, const Endpoint& local,
                         std::uint16_t port) {
    if (public_url) return *public_url;
    const auto& host = local.address;
    // A colon marks an IPv6 address, which a URL needs in brackets: "::1" becomes "[::1]".
    const auto bracketed = host.find(':') == std::string::npos ? host : "[" + host + "]";
    return "http://" + bracketed + ":" + std::to_string(port);
}

}  // namespace korvel::http
