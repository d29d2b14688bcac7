#pragma once

#include <cstdint>
#include <string>

// The presence each person shows, kept with the person; SQLite implements it now.
namespace korvel::presence {

struct PresenceState {
    std::string status;  // "available", "busy", "dnd", "away" or "offline"
    std::string status_text;
};

class PresenceStore {
  public:
    virtual ~PresenceStore() = default;
    // The person came online: the shown presence becomes the one the person chose. Returns what is shown now.
    virtual PresenceState come_online(std::int64_t user_id) = 0;
    // The person's last connection went: the shown presence becomes "offline" (the choice is kept).
    virtual PresenceState go_offline(std::int64_t user_id) = 0;
};

}  // namespace korvel::presence
