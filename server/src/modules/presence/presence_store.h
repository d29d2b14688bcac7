#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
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
    // kept). Written in one go; answers, in the order given, the people whose shown presence changed, and
    // those of `chose` whatever it is (their status line may have changed alone).
    // `online` is asked once, inside the writing transaction: writers run one at a time, so of two nodes that
    // see a person's last and first connection at once, the later writer sees the other's connection.
    virtual std::vector<PresenceChange> show(const std::vector<std::int64_t>& people, const OnlineOf& online,
                                             const std::unordered_set<std::int64_t>& chose) = 0;
    // Records the person's own choice (and status line, when given; else the current one is kept), which the
    // next `show` of them shows. False when there is no such person.
    virtual bool choose(std::int64_t user_id, const std::string& status,
                        const std::optional<std::string>& status_text) = 0;
};

}  // namespace korvel::presence
