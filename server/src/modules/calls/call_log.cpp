/*
 * Stores calls, the answer of each participant and the visits to call rooms, and rebuilds a
 * viewer's history from those three tables. rang creates a call with its callees 'ringing';
 * answered, declined and cancelled move a callee out of that state, and only from it. joined and
 * left record sockets in a conversation's room without naming a call. No end of a call is stored
 * either: list gives each call a time window in its conversation and has time_together measure the
 * shared presence inside it.
 */
#include "modules/calls/call_log.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace korvel::calls {
namespace {

using storage::Connection;

struct LatestCall {
    std::int64_t id = 0;
    std::string type;
};

// The caller's latest call in the conversation in which `callee_id` is still being rung, or (with no
// callee) the caller's latest call there.
std::optional<LatestCall> latest_call(Connection& connection, std::int64_t conversation_id,
                                      std::int64_t caller_id, std::optional<std::int64_t> ringing_callee) {
    // The ringing join filters the calls before LIMIT 1 picks one: if the callee answered call 9
    // while the older call 8 still rings for them, call 8 is returned. Without a callee it would
    // be call 9. Equal start times go to the higher id.
    std::string sql = "SELECT c.id, c.type FROM calls c";
    if (ringing_callee) {
        sql += " JOIN call_participants p ON p.call_id = c.id AND p.user_id = ? AND p.answer = 'ringing'";
    }
    sql += " WHERE c.conversation_id = ? AND c.caller_id = ? ORDER BY c.started_at DESC, c.id DESC LIMIT 1";
    auto query = connection.prepare(sql);
    // The join's placeholder stands before those of WHERE in the text, so the callee must be bound
    // first.
    if (ringing_callee) {
        query.bind_all(*ringing_callee, conversation_id, caller_id);
    } else {
        query.bind_all(conversation_id, caller_id);
    }
    return query.first([](const storage::Statement& row) {
        return LatestCall{row.int64_at(0), row.text_at(1)};
    });
}

// Sets the callee's answer to a call that still rings for them; false when it no longer did.
bool answer_ringing(Connection& connection, std::int64_t call_id, std::int64_t callee_id,
                    std::string_view answer) {
    // The state is tested inside the UPDATE, so RETURNING gives a row only when this statement
    // made the change. The first answer stands: a cancel after an accept changes nothing.
    return connection
        .prepare(
            "UPDATE call_participants SET answer = ? WHERE call_id = ? AND user_id = ?"
            " AND answer = 'ringing' RETURNING user_id")
        .bind_all(answer, call_id, callee_id)
        .found();
}

// Judges by the viewer's own stored answer. 'ringing', 'declined' and 'missed' all fall through to
// "missed", so a call that still rings is listed that way until it is accepted.
std::string_view direction_of(std::string_view answer) {
    if (answer == "caller") return "outgoing";
    if (answer == "accepted") return "incoming";
    return "missed";
}

struct Listed {
    CallRecord record;
    std::int64_t conversation_id = 0;
    std::int64_t caller_id = 0;
    std::int64_t ends_by = 0;  // the next call in its conversation, or its longest end
};

}  // namespace

std::int64_t add_call(Connection& connection, std::int64_t conversation_id, std::int64_t caller_id,
                      std::string_view type, std::int64_t started_at) {
    return connection
        .prepare(
            "INSERT INTO calls (conversation_id, caller_id, type, started_at) VALUES (?, ?, ?, ?)"
            " RETURNING id")
        .bind_all(conversation_id, caller_id, type, started_at)
        .single_int64();
}

// The first row for a person in a call wins: a repeated callee is dropped, and since rang adds the
// caller first, a caller also named among the callees keeps the answer 'caller'.
void add_participant(Connection& connection, std::int64_t call_id, std::int64_t user_id,
                     std::string_view answer) {
    connection
        .prepare(
            "INSERT INTO call_participants (call_id, user_id, answer) VALUES (?, ?, ?)"
            " ON CONFLICT (call_id, user_id) DO NOTHING")
        .bind_all(call_id, user_id, answer)
        .run();
}

// A null left_at marks a visit still open, which left looks for and list counts up to now.
void add_visit(Connection& connection, std::int64_t conversation_id, std::int64_t user_id,
               std::string_view socket_id, std::int64_t joined_at, std::optional<std::int64_t> left_at) {
    connection
        .prepare(
            "INSERT INTO call_room_visits (conversation_id, user_id, socket_id, joined_at, left_at)"
            " VALUES (?, ?, ?, ?, ?)")
        .bind_all(conversation_id, user_id, socket_id, joined_at, left_at)
        .run();
}

// Sweeps the joins and leaves in time order, adding up the stretches in which at least two people
// are present. In a window from 0 to 60,000, with one person there throughout and another from
// 10,000 to 50,000, it adds 40,000. Two sockets of one person alone add nothing, since people are
// counted.
std::int64_t time_together(std::vector<RoomVisit> visits, std::int64_t from, std::int64_t to) {
    struct Change {
        std::int64_t at;
        int step;
        std::int64_t user_id;
    };
    std::vector<Change> changes;
    for (const auto& visit : visits) {
        const auto start = std::max(visit.joined_at, from);
        const auto end = std::min(visit.left_at, to);
        // Drops visits that are empty once clipped to the window. It also leaves each start
        // strictly earlier than its end, so after sorting no person's count is lowered before it
        // was raised.
        if (start >= end) continue;
        changes.push_back({start, +1, visit.user_id});
        changes.push_back({end, -1, visit.user_id});
    }
    // Order among equal times doesn't matter: the stretch between them is 0 long.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.at < b.at; });
    std::map<std::int64_t, int> sockets_of;  // by person: one may be there from two windows
    std::int64_t together = 0;
    std::int64_t previous = from;
    for (const auto& change : changes) {
        // The stretch since the previous change belongs to whoever was present before this one, so
        // it is added before the count moves.
        if (sockets_of.size() >= 2) together += change.at - previous;
        previous = change.at;
        auto& count = sockets_of[change.user_id];
        count += change.step;
        // Entries at 0 must go, because the map's size is taken as the number of people present.
        if (count == 0) sockets_of.erase(change.user_id);
    }
    return together;
}

void CallLog::rang(std::int64_t conversation_id, std::int64_t caller_id,
                   const std::vector<std::int64_t>& callee_ids, std::string_view type, std::int64_t now_ms) {
    db_.write([&](Connection& connection) {
        const auto call_id = add_call(connection, conversation_id, caller_id, type, now_ms);
        auto add = [&](std::int64_t user_id, std::string_view answer) {
            add_participant(connection, call_id, user_id, answer);
        };
        add(caller_id, "caller");
        for (const auto callee : callee_ids) add(callee, "ringing");
        return 0;
    });
}

void CallLog::answered(std::int64_t conversation_id, std::int64_t callee_id, std::int64_t caller_id) {
    db_.write([&](Connection& connection) {
        if (auto call = latest_call(connection, conversation_id, caller_id, callee_id)) {
            answer_ringing(connection, call->id, callee_id, "accepted");
        }
        return 0;
    });
}

void CallLog::declined(std::int64_t conversation_id, std::int64_t callee_id, std::int64_t caller_id) {
    db_.write([&](Connection& connection) {
        if (auto call = latest_call(connection, conversation_id, caller_id, callee_id)) {
            answer_ringing(connection, call->id, callee_id, "declined");
        }
        return 0;
    });
}

// Takes the caller's latest call in the conversation whether or not anyone is still rung, then
// marks and tells only the callees whose answer was 'ringing'. A callee named twice is told once,
// since the second update finds no ringing row. With no call at all, nobody is told.
void CallLog::cancelled(std::int64_t conversation_id, std::int64_t caller_id, std::string_view caller_name,
                        const std::vector<std::int64_t>& callee_ids) {
    std::vector<std::int64_t> missed;
    std::string type;
    db_.write([&](Connection& connection) {
        auto call = latest_call(connection, conversation_id, caller_id, std::nullopt);
        if (!call) return 0;
        type = call->type;
        for (const auto callee : callee_ids) {
            if (answer_ringing(connection, call->id, callee, "missed")) missed.push_back(callee);
        }
        return 0;
    });
    // Told once the answers are stored: the feed writes and sends on its own.
    const auto summary = std::string(type == "video" ? "Chamada de vídeo" : "Chamada de áudio") +
                         " perdida de " + std::string(caller_name) + ".";
    for (const auto callee : missed) {
        activity_.record({.user_id = callee,
                          .kind = "missed_call",
                          .actor_id = caller_id,
                          .summary = summary,
                          .channel_id = conversation_id});
    }
}

void CallLog::joined(std::int64_t conversation_id, std::int64_t user_id, std::string_view socket_id,
                     std::int64_t at_ms) {
    db_.write([&](Connection& connection) {
        add_visit(connection, conversation_id, user_id, socket_id, at_ms, std::nullopt);
        return 0;
    });
}

// Closes the socket's open visits by its id alone; closed ones keep their time. Run before the
// matching joined, it would update nothing and the visit would stay open.
void CallLog::left(std::string_view socket_id, std::int64_t at_ms) {
    db_.write([&](Connection& connection) {
        connection.prepare("UPDATE call_room_visits SET left_at = ? WHERE socket_id = ? AND left_at IS NULL")
            .bind_all(at_ms, socket_id)
            .run();
        return 0;
    });
}

std::vector<CallRecord> CallLog::list(std::int64_t viewer_id, std::int64_t now_ms) {
    return db_.read([&](Connection& connection) {
        // The subquery finds when the next call in the same conversation started, whoever placed
        // it, using the order of the list itself: start time, then id.
        auto mine = connection.prepare(
            "SELECT c.id, c.conversation_id, c.caller_id, c.type, c.started_at, me.answer,"
            " (SELECT MIN(n.started_at) FROM calls n WHERE n.conversation_id = c.conversation_id"
            "  AND (n.started_at > c.started_at OR (n.started_at = c.started_at AND n.id > c.id)))"
            " FROM calls c JOIN call_participants me ON me.call_id = c.id AND me.user_id = ?"
            " ORDER BY c.started_at DESC, c.id DESC LIMIT ?");
        mine.bind_all(viewer_id, static_cast<std::int64_t>(kMaxListed));
        auto listed = mine.rows([](const storage::Statement& row) {
            const auto started = row.int64_at(4);
            // The window closes at the next call or twelve hours after the start, whichever is
            // first: with a next call 30 minutes later at started + 1,800,000, without one at
            // started + 43,200,000.
            const auto longest = started + kLongestCallMs;
            const auto next = row.optional_int64_at(6);
            return Listed{.record = {.id = row.int64_at(0),
                                     .with_user_ids = {},
                                     .type = row.text_at(3),
                                     .direction = std::string(direction_of(row.text_at(5))),
                                     .ts = started,
                                     .duration_sec = 0},
                          .conversation_id = row.int64_at(1),
                          .caller_id = row.int64_at(2),
                          .ends_by = next ? std::min(*next, longest) : longest};
        });
        if (listed.empty()) return std::vector<CallRecord>{};

        // The others of each call: the caller first, then the rest by id.
        std::map<std::int64_t, Listed*> by_id;
        // The map points into `listed`, so that vector must not grow or be reordered while the map
        // is in use.
        for (auto& call : listed) by_id[call.record.id] = &call;
        auto people = connection.prepare(
            "SELECT p.call_id, p.user_id FROM call_participants p"
            " JOIN call_participants me ON me.call_id = p.call_id AND me.user_id = ?"
            " JOIN calls c ON c.id = p.call_id WHERE c.started_at >= ? ORDER BY p.call_id, p.user_id");
        people.bind_all(viewer_id, listed.back().record.ts);
        while (people.step()) {
            auto found = by_id.find(people.int64_at(0));
            const auto user_id = people.int64_at(1);
            // The people query is bounded by the oldest listed start time and not by a count, so
            // it can also return calls of that same millisecond which the limit left out; those
            // are not in the map.
            if (found == by_id.end() || user_id == viewer_id) continue;
            auto& others = found->second->record.with_user_ids;
            if (user_id == found->second->caller_id) {
                others.insert(others.begin(), user_id);
            } else {
                others.push_back(user_id);
            }
        }

        // How long each one that was not missed lasted, from its room's visits.
        std::map<std::int64_t, std::vector<RoomVisit>> visits_of;  // by conversation
        // Newest first so that the limit drops the oldest visits; time_together does its own
        // sorting.
        auto visits = connection.prepare(
            "SELECT v.conversation_id, v.user_id, v.joined_at, v.left_at FROM call_room_visits v"
            " WHERE v.joined_at >= ? AND v.conversation_id IN (SELECT c.conversation_id FROM calls c"
            "  JOIN call_participants me ON me.call_id = c.id AND me.user_id = ? WHERE c.started_at >= ?)"
            " ORDER BY v.joined_at DESC LIMIT ?");
        const auto oldest = listed.back().record.ts;
        visits.bind_all(oldest - kEarlyJoinMs, viewer_id, oldest, static_cast<std::int64_t>(kMaxVisitsRead));
        while (visits.step()) {
            visits_of[visits.int64_at(0)].push_back(
                {visits.int64_at(1), visits.int64_at(2), visits.optional_int64_at(3).value_or(now_ms)});
        }
        std::vector<CallRecord> records;
        records.reserve(listed.size());
        for (auto& call : listed) {
            if (call.record.direction != "missed") {
                // For a call placed at 100,000 with no later one, the window opens at 90,000. If
                // the caller is in from 95,000, the callee from 108,000, and both leave at
                // 228,500, they share 120,500 ms, which the division cuts to 120 seconds.
                const auto from = call.record.ts - kEarlyJoinMs;
                const auto to = std::min(call.ends_by, now_ms);
                call.record.duration_sec = time_together(visits_of[call.conversation_id], from, to) / 1000;
            }
            records.push_back(std::move(call.record));
        }
        return records;
    });
}

}  // namespace korvel::calls
