/*
 * Counts open connections per person under one mutex; an entry stays only while its count is above
 * zero, so being in the map means being online.
 */
#include "modules/presence/connection_counter.h"

namespace korvel::presence {

// operator[] starts a new person at 0, so the first call reaches 1 and gives true, the second
// reaches 2 and gives false.
bool ConnectionCounter::opened(std::int64_t user_id) {
    std::lock_guard lock(mutex_);
    return ++open_[user_id] == 1;
}

bool ConnectionCounter::closed(std::int64_t user_id) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(user_id);
    // A close with no counted open changes nothing and is not reported as the last one.
    if (it == open_.end()) return false;
    if (--it->second > 0) return false;
    open_.erase(it);
    return true;
}

bool ConnectionCounter::is_online(std::int64_t user_id) {
    std::lock_guard lock(mutex_);
    return open_.contains(user_id);
}

std::vector<std::int64_t> ConnectionCounter::people() {
    std::lock_guard lock(mutex_);
    std::vector<std::int64_t> ids;
    ids.reserve(open_.size());
    for (const auto& [id, count] : open_) ids.push_back(id);
    return ids;
}

}  // namespace korvel::presence
