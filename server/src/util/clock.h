#pragma once

#include <chrono>
#include <cstdint>

namespace korvel {

// Milliseconds since the epoch: the one time unit stored and sent by the service.
inline std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace korvel
