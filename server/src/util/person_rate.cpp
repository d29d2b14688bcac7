/*
 * Rations acts per person without a timer: try_take works out from the elapsed time what a bucket
 * has regained, then takes one token, all under one mutex.
 */
#include "util/person_rate.h"

#include <algorithm>
#include <iterator>

namespace korvel {

PersonRate::PersonRate(double per_second, double burst, std::size_t max_people)
    : per_second_(per_second), burst_(burst), max_people_(max_people) {}

// At 2 tokens a second and a burst of 5, a bucket left at 1 holds 4 after 1.5 seconds and 5 after
// ten.
double PersonRate::refilled(const Bucket& bucket, Clock::time_point now) const {
    const std::chrono::duration<double> elapsed = now - bucket.updated;
    return std::min(burst_, bucket.tokens + std::max(0.0, elapsed.count()) * per_second_);
}

// The caller must hold mutex_. This scans the whole map, so try_take calls it only for a newcomer
// at the limit.
void PersonRate::drop_full(Clock::time_point now) {
    std::erase_if(buckets_, [this, now](const auto& entry) { return refilled(entry.second, now) >= burst_; });
}

bool PersonRate::try_take(std::int64_t person, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = buckets_.find(person);
    if (found == buckets_.end()) {
        if (buckets_.size() >= max_people_) drop_full(now);
        if (buckets_.size() >= max_people_ || burst_ < 1) return false;
        buckets_.emplace(person, Bucket{burst_ - 1, now});
        return true;
    }
    auto& bucket = found->second;
    bucket.tokens = refilled(bucket, now);
    // Moving this back to an older `now` would credit the same stretch of time twice.
    bucket.updated = std::max(bucket.updated, now);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

std::size_t PersonRate::size() {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

}  // namespace korvel
