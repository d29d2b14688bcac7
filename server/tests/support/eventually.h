#pragma once

#include <chrono>
#include <thread>

namespace korvel::testing {

// Asks until the answer is yes or the limit passes; the limit is generous because the tests share a busy
// machine with a sanitizer build, and a passing test never waits for it.
template <typename Check>
bool eventually(Check check, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace korvel::testing
