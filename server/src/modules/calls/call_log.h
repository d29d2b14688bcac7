#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/activity/activity_feed.h"
#include "storage/database.h"

namespace korvel::calls {

// One call as one of its participants sees it.
struct CallRecord {
    std::int64_t id = 0;
    std::vector<std::int64_t> with_user_ids;  // the others; the caller first when the viewer was rung
    std::string type;                         // "audio" or "video"
    std::string direction;                    // "incoming", "outgoing" or "missed"
    std::int64_t ts = 0;                      // when it was placed, in milliseconds
    std::int64_t duration_sec = 0;            // while two or more were in its room; 0 when missed
};

// The call history, written from the call signals the service relays and from its call rooms; the client
// never writes it. Every operation blocks (storage): call it from the pool. People and conversations are
// taken as already checked by the caller (members of the conversation).
class CallLog {
  public:
    // A call lasts at most this long, and its room visits may start this much before its ring is recorded.
    static constexpr std::int64_t kLongestCallMs = 12LL * 3600 * 1000;
    static constexpr std::int64_t kEarlyJoinMs = 10'000;
    static constexpr std::size_t kMaxListed = 200;
    // The room visits one listing reads at most (the newest): a member joining and leaving a room over and
    // over must not make everyone's history read without end.
    static constexpr std::size_t kMaxVisitsRead = 20'000;

    CallLog(storage::Database& db, activity::ActivityFeed& activity) : db_(db), activity_(activity) {}

    // The caller rang `callee_ids` in the conversation: a new call.
    void rang(std::int64_t conversation_id, std::int64_t caller_id,
              const std::vector<std::int64_t>& callee_ids, std::string_view type, std::int64_t now_ms);
    // The callee answered or refused the caller's latest call in the conversation that still rings for them.
    void answered(std::int64_t conversation_id, std::int64_t callee_id, std::int64_t caller_id);
    void declined(std::int64_t conversation_id, std::int64_t callee_id, std::int64_t caller_id);
    // The caller stopped ringing: whoever of `callee_ids` had not answered missed it, and is told so.
    void cancelled(std::int64_t conversation_id, std::int64_t caller_id, std::string_view caller_name,
                   const std::vector<std::int64_t>& callee_ids);
    // A socket entered or left the conversation's call room. One socket's two must be recorded in order.
    void joined(std::int64_t conversation_id, std::int64_t user_id, std::string_view socket_id,
                std::int64_t at_ms);
    void left(std::string_view socket_id, std::int64_t at_ms);

    // The viewer's calls, newest first (at most kMaxListed).
    std::vector<CallRecord> list(std::int64_t viewer_id, std::int64_t now_ms);

  private:
    storage::Database& db_;
    activity::ActivityFeed& activity_;
};

// How long at least two different people were in the room together within [from, to), in milliseconds.
// `visits` are (person, joined, left) with left clipped by the caller.
struct RoomVisit {
    std::int64_t user_id = 0;
    std::int64_t joined_at = 0;
    std::int64_t left_at = 0;
};
std::int64_t time_together(std::vector<RoomVisit> visits, std::int64_t from, std::int64_t to);

// The rows of a call, for a caller already inside a write (the history writes them, and so does the demo).
std::int64_t add_call(storage::Connection& connection, std::int64_t conversation_id, std::int64_t caller_id,
                      std::string_view type, std::int64_t started_at);
void add_participant(storage::Connection& connection, std::int64_t call_id, std::int64_t user_id,
                     std::string_view answer);
void add_visit(storage::Connection& connection, std::int64_t conversation_id, std::int64_t user_id,
               std::string_view socket_id, std::int64_t joined_at, std::optional<std::int64_t> left_at);

}  // namespace korvel::calls
