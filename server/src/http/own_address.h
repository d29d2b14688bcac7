#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "http/message.h"

namespace korvel::http {

// The address (scheme, host, port; no trailing "/") at which clients reach this service, for links it hands
// out: the public address when one is set, else the local address the request arrived at, never a Host
// header (which the sender controls).
std::string own_base_url(const std::optional<std::string>& public_url, const Endpoint& local,
                         std::uint16_t port);

}  // namespace korvel::http
