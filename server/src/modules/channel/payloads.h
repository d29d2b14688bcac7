#pragma once

#include <cstdint>
#include <optional>

#include "realtime/socket_packet.h"

// What the clients send on the realtime channel is checked before anything is looked up or relayed: anything
// malformed, of the wrong type or too large parses to nothing.
namespace korvel::channel {

using realtime::Json;

// A record id as the service sends it: decimal text without sign or leading zeros.
std::optional<std::int64_t> parse_id(const Json& value);

// The first event argument, when it is an id ("korvel:subscribe", "korvel:typing").
std::optional<std::int64_t> parse_id_argument(const Json& args);

// The event's first argument when it is an object.
const Json* first_object(const Json& args);

}  // namespace korvel::channel
