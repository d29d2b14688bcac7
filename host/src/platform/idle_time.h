#pragma once

#include <cstdint>
#include <optional>

namespace korvel::platform {

// Milliseconds since the last keyboard or mouse input anywhere in the user's session; nothing when the
// session cannot tell.
std::optional<std::uint64_t> idleMilliseconds();

}  // namespace korvel::platform
