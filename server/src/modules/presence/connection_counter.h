#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace korvel::presence {

// How many connections each person has open on this node, to tell the first one and the last one apart.
// Safe from any thread.
class ConnectionCounter {
  public:
    // True when this is the person's first open connection.
    bool opened(std::int64_t user_id);
    // True when this was the person's last open connection.
    bool closed(std::int64_t user_id);
    bool is_online(std::int64_t user_id);
    std::vector<std::int64_t> people();

  private:
    std::mutex mutex_;
    std::unordered_map<std::int64_t, std::size_t> open_;
};

}  // namespace korvel::presence
