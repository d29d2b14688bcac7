#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel::activity {

// "mention", "reaction", "reply", "missed_call", "meeting", "agenda" or "system".
struct NewActivity {
    std::int64_t user_id = 0;  // whose feed it goes to
    std::string kind;
    std::optional<std::int64_t> actor_id;
    std::string summary;  // a whole sentence, shown as written
    std::optional<std::int64_t> channel_id;
};

// What other modules use to tell a person about something: the record is kept in the person's feed and
// sent to all of their sockets at once ("korvel:activity"). Blocking: call it from the pool.
class ActivityFeed {
  public:
    virtual ~ActivityFeed() = default;
    virtual void record(const NewActivity& activity) = 0;
};

}  // namespace korvel::activity
