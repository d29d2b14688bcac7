/*
 * Limits sign-in attempts with in-memory buckets, one table keyed by account and one by address,
 * plus a list of addresses each account has signed in from. Callers ask for admission before
 * checking a password and report success afterwards; a failure needs no report, as its unit was
 * already taken. One mutex guards all three maps.
 */
#include "modules/accounts/sign_in_throttle.h"

#include <algorithm>

namespace korvel::accounts {
namespace {

// Addresses remembered per account: home, office, phone and a few more.
constexpr std::size_t kKnownAddressesPerAccount = 8;

// Dividing by drain_every in floating point keeps fractions: level 5 after 90 seconds at one unit
// per 60 seconds becomes 3.5. The clamp gives exactly 0 for an empty bucket, which the sweep in
// bucket() compares against.
double drained(double level, const BucketRule& rule, std::chrono::steady_clock::duration elapsed) {
    const double units = std::chrono::duration<double>(elapsed) / rule.drain_every;
    return std::max(0.0, level - units);
}

}  // namespace

SignInThrottle::SignInThrottle(BucketRule per_account, BucketRule per_address, std::size_t max_keys)
    : per_account_(per_account), per_address_(per_address), max_keys_(max_keys) {}

// The caller must hold mutex_ while using the returned reference. Dropping fully drained entries
// loses nothing, since a new bucket starts at 0 as well.
SignInThrottle::Bucket& SignInThrottle::bucket(Table& table, const BucketRule& rule, std::string_view key,
                                               Clock::time_point now) {
    auto it = table.find(std::string(key));
    if (it == table.end()) {
        if (table.size() >= max_keys_) {
            std::erase_if(table, [&rule, now](const auto& entry) {
                return drained(entry.second.level, rule, now - entry.second.updated) == 0;
            });
            // Still full of live keys: one of them is forgotten rather than the table growing.
            if (table.size() >= max_keys_) table.erase(table.begin());
        }
        it = table.emplace(std::string(key), Bucket{0, now}).first;
    }
    auto& found = it->second;
    found.level = drained(found.level, rule, now - found.updated);
    found.updated = now;
    return found;
}

SignInThrottle::Admission SignInThrottle::admit(std::string_view account, std::string_view address,
                                                Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto& by_account = bucket(accounts_, per_account_, account, now);
    auto& by_address = bucket(addresses_, per_address_, address, now);
    // Both limits are tested before either level is raised, so a turned-away attempt costs
    // nothing. With capacity 5, level 4 passes and level 4.2 does not.
    if (by_address.level + 1 > per_address_.capacity) return Admission::refused;
    if (by_account.level + 1 > per_account_.capacity) {
        auto known = known_.find(std::string(account));
        if (known == known_.end() || std::ranges::find(known->second, address) == known->second.end()) {
            return Admission::account_locked;
        }
    }
    // A known address may pass while the account is full; the cap stops it from pushing the level
    // past capacity and lengthening the lock for others.
    by_account.level = std::min(by_account.level + 1, per_account_.capacity);
    by_address.level += 1;
    return Admission::admitted;
}

bool SignInThrottle::try_address(std::string_view address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto& by_address = bucket(addresses_, per_address_, address, now);
    if (by_address.level + 1 > per_address_.capacity) return false;
    by_address.level += 1;
    return true;
}

void SignInThrottle::succeeded(std::string_view account, std::string_view address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    accounts_.erase(std::string(account));
    auto& by_address = bucket(addresses_, per_address_, address, now);
    by_address.level = std::max(0.0, by_address.level - 1);

    auto known = known_.find(std::string(account));
    if (known == known_.end()) {
        if (known_.size() >= max_keys_) known_.erase(known_.begin());
        known = known_.emplace(std::string(account), std::vector<std::string>{}).first;
    }
    auto& addresses = known->second;
    // Removing and re-adding keeps the list ordered by last use, so the front entry dropped at the
    // limit is the one unused longest.
    std::erase(addresses, address);
    if (addresses.size() == kKnownAddressesPerAccount) addresses.erase(addresses.begin());
    addresses.emplace_back(address);
}

}  // namespace korvel::accounts
