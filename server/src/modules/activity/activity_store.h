#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/activity/activity_feed.h"
#include "storage/database.h"

namespace korvel::activity {

struct Activity {
    std::int64_t id = 0;
    std::string kind;
    std::optional<std::int64_t> actor_id;
    std::string summary;
    std::optional<std::int64_t> channel_id;
    std::int64_t ts = 0;
    bool read = false;
};

// The feeds, each kept to its newest `kKeptPerPerson` records (older ones are of no use and would only grow).
class ActivityStore {
  public:
    static constexpr std::size_t kKeptPerPerson = 500;

    explicit ActivityStore(storage::Database& db) : db_(db) {}

    Activity add(const NewActivity& activity, std::int64_t now_ms);
    // Newest first.
    std::vector<Activity> feed_of(std::int64_t user_id);
    void mark_all_read(std::int64_t user_id);

  private:
    storage::Database& db_;
};

}  // namespace korvel::activity
