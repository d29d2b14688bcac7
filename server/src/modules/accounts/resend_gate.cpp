/*
 * Limits how often a key may pass, remembering when each last did.
 */
#include "modules/accounts/resend_gate.h"

namespace korvel::accounts {

std::optional<std::int64_t> ResendGate::try_pass(std::string_view key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = last_.find(std::string(key));
    if (it != last_.end() && now - it->second < interval_) {
        // Rounded up, so a refusal never says 0: with half a second left it says 1.
        const auto left = std::chrono::ceil<std::chrono::seconds>(interval_ - (now - it->second));
        return left.count();
    }
    if (it == last_.end() && last_.size() >= max_keys_) {
        std::erase_if(last_, [this, now](const auto& entry) { return now - entry.second >= interval_; });
        // If no entry has expired, an arbitrary one goes; that address may then pass early, but
        // memory stays bounded.
        if (last_.size() >= max_keys_) last_.erase(last_.begin());
    }
    last_[std::string(key)] = now;
    return std::nullopt;
}

}  // namespace korvel::accounts
