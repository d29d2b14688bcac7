#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// unit back, clears its account and makes its address known to that account. Others' failures must not
// lock an owner out: a known address is not held back by its account's bucket, only by its own. Safe from
// any thread; each table keeps at most `max_keys` keys.
class SignInThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Admission {
        admitted,
        refused,         // the address is full
        account_locked,  // the account is full and the address unknown to it
    };

    SignInThrottle(BucketRule per_account, BucketRule per_address, std::size_t max_keys = 100000);

    Admission admit(std::string_view account, std::string_view address, Clock::time_point now);
    // Admitted, or else the attempt must be refused without checking the password.
    bool try_attempt(std::string_view account, std::string_view address, Clock::time_point now) {
        return admit(account, address, now) == Admission::admitted;
    }
    // An attempt that guesses nothing about an account (asking for a code): counted against the address only.
    bool try_address(std::string_view address, Clock::time_point now);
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
    // Per account, the addresses it was last signed in from (a few).
    std::unordered_map<std::string, std::vector<std::string>> known_;
};

}  // namespace korvel::accounts
