/*
 * Checks the limits on sign-in attempts, which are charged to an account and to an address at
 * once. Each side works like a bucket that fills by one per attempt and drains by one per
 * interval. The tests use small limits and pass the time in, so an hour's drain needs no waiting.
 * A success empties the account's bucket and marks the address as known for that account.
 */
#include "modules/accounts/sign_in_throttle.h"

#include <gtest/gtest.h>

namespace korvel::accounts {
namespace {

using namespace std::chrono_literals;
using Clock = SignInThrottle::Clock;

// Three guesses per account then one a minute; five per address then one every ten seconds.
SignInThrottle throttle(std::size_t max_keys = 1000) { return SignInThrottle({3, 60s}, {5, 10s}, max_keys); }

// Counts attempts until the first refusal. Each admitted one is charged, so a call also uses up
// the room it measures; the stop at 100 ends the loop if nothing is refused.
int allowed_in_a_row(SignInThrottle& limits, std::string_view account, std::string_view address,
                     Clock::time_point now) {
    int allowed = 0;
    while (allowed < 100 && limits.try_attempt(account, address, now)) ++allowed;
    return allowed;
}

TEST(SignInThrottle, AnAccountTakesABurstThenOneAttemptPerDrain) {
    auto limits = throttle();
    const auto start = Clock::now();
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.0.0.1", start), 3);
    // One unit drains in 60 seconds, so at 59 the account's three are still too many for another.
    // At 61 one has drained, and that attempt takes its place, so 62 is refused again.
    EXPECT_FALSE(limits.try_attempt("ana", "10.0.0.2", start + 59s)) << "another address does not help";
    EXPECT_TRUE(limits.try_attempt("ana", "10.0.0.2", start + 61s)) << "the lock opens by itself";
    EXPECT_FALSE(limits.try_attempt("ana", "10.0.0.2", start + 62s));
    // An hour could drain sixty units, but the bucket stops at empty: three are allowed, not more.
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.0.0.3", start + 1h), 3) << "fully drained after a while";
    EXPECT_TRUE(limits.try_attempt("bruno", "10.0.0.4", start)) << "one account's lock is its own";
}

TEST(SignInThrottle, AnAddressIsLimitedAcrossAccounts) {
    auto limits = throttle();
    const auto start = Clock::now();
    // Five accounts with one attempt each stay far from their own limit of three, so only the
    // shared address can refuse the sixth.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(limits.try_attempt("user" + std::to_string(i), "10.0.0.9", start));
    EXPECT_FALSE(limits.try_attempt("someone-else", "10.0.0.9", start));
    EXPECT_TRUE(limits.try_attempt("someone-else", "10.0.0.10", start));
    // The address drains one unit every ten seconds.
    EXPECT_TRUE(limits.try_attempt("someone-else", "10.0.0.9", start + 11s));
}

TEST(SignInThrottle, ASuccessClearsItsAccountAndGivesItsAttemptBack) {
    auto limits = throttle();
    const auto start = Clock::now();
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.0.0.1", start), 3);
    // The account goes back to empty, but the address gets only one unit back: 3 - 1 = 2 of 5.
    limits.succeeded("ana", "10.0.0.1", start);
    // Without the unit given back, the address (3 of 5 used) would allow only two more.
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.0.0.1", start), 3);
    EXPECT_FALSE(limits.try_attempt("bruno", "10.0.0.1", start)) << "the address is full now";
}

TEST(SignInThrottle, AnAddressTheOwnerSignedInFromIsNotLockedByOthersGuesses) {
    using enum SignInThrottle::Admission;
    auto limits = throttle();
    const auto start = Clock::now();
    limits.succeeded("ana", "10.0.0.1", start);
    // Three guesses from elsewhere fill Ana's account bucket.
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.9.0.1", start), 3);
    // account_locked means the account is full although the address has room; refused, at the end,
    // means the address itself is full.
    EXPECT_EQ(limits.admit("ana", "10.9.0.2", start), account_locked) << "a stranger is held back";
    EXPECT_EQ(limits.admit("bruno", "10.9.0.2", start), admitted) << "as one account, not as an address";
    EXPECT_EQ(limits.admit("ana", "10.0.0.1", start), admitted) << "the owner's address is not";
    EXPECT_EQ(limits.admit("ana", "10.0.0.1", start), admitted);
    // Still bounded by its own bucket: five per address.
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.0.0.1", start), 3);
    // Two single attempts and three in a row make the five the address may take.
    EXPECT_EQ(limits.admit("ana", "10.0.0.1", start), refused);
}

TEST(SignInThrottle, AnAccountRemembersOnlyItsLatestAddresses) {
    auto limits = throttle();
    const auto start = Clock::now();
    // Nine addresses, 0 to 8, for eight remembered places: 0 drops out.
    for (int i = 0; i <= 8; ++i) limits.succeeded("ana", "10.0.1." + std::to_string(i), start);
    // Fills the account first, so that from here on only a remembered address gets through.
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.9.0.1", start), 3);
    EXPECT_FALSE(limits.try_attempt("ana", "10.0.1.0", start)) << "the oldest of nine is forgotten";
    EXPECT_TRUE(limits.try_attempt("ana", "10.0.1.8", start));
    EXPECT_TRUE(limits.try_attempt("ana", "10.0.1.1", start));
}

TEST(SignInThrottle, RequestsCountAgainstTheAddressOnly) {
    auto limits = throttle();
    const auto start = Clock::now();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(limits.try_address("10.0.0.9", start));
    EXPECT_FALSE(limits.try_address("10.0.0.9", start));
    // Attempts and plain requests share the address's bucket. The refused attempt costs the
    // account nothing, as its full three remain below.
    EXPECT_FALSE(limits.try_attempt("ana", "10.0.0.9", start)) << "the address is full";
    EXPECT_EQ(allowed_in_a_row(limits, "ana", "10.0.0.10", start), 3) << "the account is untouched";
}

TEST(SignInThrottle, KeepsNoMoreKeysThanAllowed) {
    auto limits = throttle(4);
    const auto start = Clock::now();
    // Fifty accounts, each from its own address, overflow tables of four keys many times over.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(limits.try_attempt("user" + std::to_string(i), "10.1.0." + std::to_string(i), start));
    }
    // Past what the tables hold, old keys are forgotten and new ones still count.
    EXPECT_EQ(allowed_in_a_row(limits, "held", "10.2.0.1", start), 3);
    // Still refused, so the newest key was kept with its count.
    EXPECT_FALSE(limits.try_attempt("held", "10.2.0.1", start));
}

}  // namespace
}  // namespace korvel::accounts
