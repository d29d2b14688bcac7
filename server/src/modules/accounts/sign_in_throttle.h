#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvel::accounts {

// A leaky bucket: each attempt fills one unit, one unit drains every `drain_every`; a full bucket refuses. So
// a burst of `capacity` attempts is allowed, then one per `drain_every`, and a locked key opens again by
// itself.
struct BucketRule {
    double capacity;
    std::chrono::seconds drain_every;
};

// Sign-in attempts per account and per client address. An attempt is counted when it starts, before the
// password is checked, so a crowd of concurrent guesses is counted whole; a successful sign-in gives its
// unit back and clears its account. Safe from any thread; each table keeps at most `max_keys` keys.
class SignInThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    SignInThrottle(BucketRule per_account, BucketRule per_address, std::size_t max_keys = 100000);

    // False when either bucket is full: the attempt must be refused without checking the password.
    bool try_attempt(std::string_view account, std::string_view address, Clock::time_point now);
    void succeeded(std::string_view account, std::string_view address, Clock::time_point now);

  private:
    struct Bucket {
        double level = 0;
        Clock::time_point updated;
    };
    using Table = std::unordered_map<std::string, Bucket>;

    Bucket& bucket(Table& table, const BucketRule& rule, std::string_view key, Clock::time_point now);

    const BucketRule per_account_;
    const BucketRule per_address_;
    const std::size_t max_keys_;
    std::mutex mutex_;
    Table accounts_;
    Table addresses_;
};

}  // namespace korvel::accounts
