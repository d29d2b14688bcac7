#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

#include "clock.h"

namespace korvel::load {

// How many of one "connect" command's sockets have come to an end of connecting, either way, and when the
// last one did. Settled from the I/O threads, awaited by the command.
class ConnectProgress {
  public:
    // `next` runs after each socket settles (set before any socket starts).
    explicit ConnectProgress(std::size_t expected, std::function<void()> next = {})
        : expected_(expected), next_(std::move(next)) {}

    void settle(bool connected) {
        {
            std::lock_guard lock(mutex_);
            settled_ += 1;
            if (!connected) failed_ += 1;
            lastSettledAt_ = nowMs();
        }
        changed_.notify_all();
        if (next_) next_();
    }

    // True when every socket settled before the deadline.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, deadline, [this] { return settled_ >= expected_; });
    }

    struct Outcome {
        std::size_t settled;
        std::size_t failed;
        double lastSettledAt;
    };

    Outcome outcome() {
        std::lock_guard lock(mutex_);
        return {settled_, failed_, lastSettledAt_};
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::size_t expected_;
    const std::function<void()> next_;
    std::size_t settled_ = 0;
    std::size_t failed_ = 0;
    double lastSettledAt_ = 0;
};

}  // namespace korvel::load
