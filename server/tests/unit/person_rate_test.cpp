#include "util/person_rate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace korvel {
namespace {

using namespace std::chrono_literals;
using Clock = PersonRate::Clock;

// How many of `tries` takes at one moment go through.
int taken(PersonRate& rate, std::int64_t person, int tries, Clock::time_point at) {
    int granted = 0;
    for (int i = 0; i < tries; ++i) granted += rate.try_take(person, at) ? 1 : 0;
    return granted;
}

TEST(PersonRate, ABurstIsLetThroughThenTheBucketRefillsAtItsRate) {
    const auto start = Clock::now();
    PersonRate rate(2, 5);  // two a second, bursts of five
    EXPECT_EQ(taken(rate, 1, 8, start), 5);
    EXPECT_EQ(taken(rate, 1, 3, start + 400ms), 0) << "less than a token refilled";
    EXPECT_EQ(taken(rate, 1, 3, start + 1s), 2);
    EXPECT_EQ(taken(rate, 1, 9, start + 1h), 5) << "refilled to the burst, never past it";
    EXPECT_EQ(taken(rate, 1, 1, start - 1s), 0) << "a clock going back refills nothing";
}

TEST(PersonRate, OnePersonsBurstLeavesOthersTheirOwn) {
    const auto now = Clock::now();
    PersonRate rate(1, 3);
    EXPECT_EQ(taken(rate, 1, 10, now), 3);
    EXPECT_EQ(taken(rate, 2, 10, now), 3);
    EXPECT_EQ(taken(rate, 3, 1, now), 1);
}

TEST(PersonRate, KeepsAtMostItsBucketsDroppingFullOnesFirst) {
    const auto start = Clock::now();
    PersonRate rate(1, 2, 2);
    EXPECT_TRUE(rate.try_take(1, start));
    EXPECT_TRUE(rate.try_take(2, start));
    EXPECT_FALSE(rate.try_take(3, start)) << "no room, and no bucket full enough to drop";
    EXPECT_EQ(rate.size(), 2u);
    // Both refilled: dropping them forgets nothing, so a newcomer fits.
    EXPECT_TRUE(rate.try_take(3, start + 5s));
    EXPECT_EQ(rate.size(), 1u);
    EXPECT_EQ(taken(rate, 1, 5, start + 5s), 2) << "a dropped bucket comes back full";
}

}  // namespace
}  // namespace korvel
