#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The presence each person shows, kept with the person; SQLite implements it now.
namespace korvel::presence {

struct PresenceState {
    std::string status;  // "available", "busy", "dnd", "away" or "offline"
    std::string status_text;
};

struct PresenceChange {
    std::int64_t user_id = 0;
    PresenceState shown;
};

// Whether a person has a connection open anywhere; `unknown` while that cannot be told (the shared record of
// connections was lost moments ago and is being rebuilt), and then the presence shown is left as it is.
enum class Online { yes, no, unknown };
// For each of `people`, in order, whether they are online.
using OnlineOf = std::function<std::vector<Online>(const std::vector<std::int64_t>& people)>;

class PresenceStore {
  public:
    virtual ~PresenceStore() = default;
    // Each connected person shows the presence they chose, each disconnected one "offline" (the choice is
    // kept). Written in one go; answers, in the order given, the people whose shown presence changed.
    // `online` is asked once, inside the writing transaction: writers run one at a time, so of two nodes that
    // see a person's last and first connection at once, the later writer sees the other's connection.
    virtual std::vector<PresenceChange> show(const std::vector<std::int64_t>& people,
                                             const OnlineOf& online) = 0;
    // The person's own choice (and status line, when given; else the current one is kept); answers what
    // everyone now sees: the choice while `connected`, else "offline". Nothing when there is no such person.
    virtual std::optional<PresenceState> choose(std::int64_t user_id, const std::string& status,
                                                const std::optional<std::string>& status_text,
                                                bool connected) = 0;
};

}  // namespace korvel::presence
