#pragma once

#include <ctime>

namespace korvel::load {

// Milliseconds on CLOCK_MONOTONIC: the clock Node's process.hrtime reads on Linux, so the driver's send times
// and these arrival times can be subtracted.
inline double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace korvel::load
