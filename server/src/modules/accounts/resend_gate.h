#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvel::accounts {

// At most one code per address per interval, whether or not the address has an account (so the answer
// does not tell). Keeps at most `max_keys` addresses; safe from any thread.
class ResendGate {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ResendGate(std::chrono::seconds interval, std::size_t max_keys = 100000)
        : interval_(interval), max_keys_(max_keys) {}

    // Nothing when a code may go out now (and the time is taken); else the whole seconds left to wait.
    std::optional<std::int64_t> try_pass(std::string_view key, Clock::time_point now);

  private:
    const std::chrono::seconds interval_;
    const std::size_t max_keys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Clock::time_point> last_;
};

}  // namespace korvel::accounts
