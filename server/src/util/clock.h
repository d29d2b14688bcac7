#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

namespace korvel {

// Milliseconds since the epoch: the one time unit stored and sent by the service.
inline std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The instant `ms` in UTC, written with std::strftime's `format` (the "C" locale's names).
inline std::string utc_text(std::int64_t ms, const char* format) {
    const std::time_t seconds = ms / 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    const auto length = std::strftime(text, sizeof text, format, &utc);
    return std::string(text, length);
}

}  // namespace korvel
