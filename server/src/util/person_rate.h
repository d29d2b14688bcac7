#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace korvel {

// How often each person may do something that reaches many (a write told to every socket concerned): a
// token bucket per person holding `burst` tokens, refilled at `per_second`; each act takes one, and an empty
// bucket refuses. Safe from any thread. At most `max_people` buckets are kept: a full bucket says nothing a
// new one would not, so those go first when room is needed; with none to drop, a newcomer is refused.
class PersonRate {
  public:
    using Clock = std::chrono::steady_clock;

    PersonRate(double per_second, double burst, std::size_t max_people = 100000);
    PersonRate(const PersonRate&) = delete;
    PersonRate& operator=(const PersonRate&) = delete;

    // Takes a token of `person`'s bucket; false when there is none left.
    bool try_take(std::int64_t person, Clock::time_point now);
    // Buckets kept now.
    std::size_t size();

  private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };

    double refilled(const Bucket& bucket, Clock::time_point now) const;
    void drop_full(Clock::time_point now);

    const double per_second_;
    const double burst_;
    const std::size_t max_people_;
    std::mutex mutex_;
    std::unordered_map<std::int64_t, Bucket> buckets_;
};

}  // namespace korvel
