/*
 * Fills an empty call history with sample calls dated back from the current time. One write holds
 * it all: seed_demo_calls stops if a call exists already, otherwise it hands each entry of a fixed
 * list to add_demo_call. That looks up the people by email and the conversation they share, then
 * adds the call, its answers and matching room visits. An entry whose people or conversation can't
 * be found is skipped and not counted.
 */
#include "modules/calls/demo_calls.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "modules/calls/call_log.h"
#include "util/clock.h"

namespace korvel::calls {
namespace {

using storage::Connection;

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;

struct DemoAnswer {
    std::string_view email;
    std::string_view answer;  // "accepted", "declined" or "missed"
};

struct DemoCall {
    std::string_view caller_email;
    std::vector<DemoAnswer> callees;
    std::string_view type;
    std::int64_t hours_ago;
    std::int64_t seconds_together;  // 0: nobody answered
};

const std::vector<DemoCall>& demo_calls() {
    static const std::vector<DemoCall> calls = {
        {"fernanda.ribeiro@demo.korvel.test",
         {{"diego.martins@demo.korvel.test", "accepted"},
          {"bruno.costa@demo.korvel.test", "accepted"},
          {"patricia.gomes@demo.korvel.test", "missed"}},
         "video",
         72,
         47 * 60},
        {"bruno.costa@demo.korvel.test", {{"juliana.souza@demo.korvel.test", "accepted"}}, "video", 26, 750},
        {"mariana.lopes@demo.korvel.test", {{"gustavo.pereira@demo.korvel.test", "declined"}}, "video", 5, 0},
        {"camila.ferreira@demo.korvel.test", {{"bruno.costa@demo.korvel.test", "missed"}}, "audio", 3, 0},
        {"bruno.costa@demo.korvel.test", {{"camila.ferreira@demo.korvel.test", "accepted"}}, "audio", 2, 125},
    };
    return calls;
}

std::optional<std::int64_t> user_id_of(Connection& connection, std::string_view email) {
    return connection.prepare("SELECT id FROM users WHERE email = ?").bind_all(email).first_int64();
}

// The demo conversation whose members are exactly these people.
std::optional<std::int64_t> conversation_of(Connection& connection, std::vector<std::int64_t> people) {
    // Sorted to compare equal with the members, which the query below gives in id order. Because
    // the whole lists are compared, a conversation with one more member does not match. `people`
    // must hold at least one id.
    std::sort(people.begin(), people.end());
    const auto candidates =
        connection.prepare("SELECT conversation_id FROM conversation_members WHERE user_id = ?")
            .bind_all(people.front())
            .int64_column();
    for (const auto id : candidates) {
        const auto members =
            connection
                .prepare(
                    "SELECT user_id FROM conversation_members WHERE conversation_id = ? ORDER BY user_id")
                .bind_all(id)
                .int64_column();
        if (members == people) return id;
    }
    return std::nullopt;
}

// Makes all its lookups before the first insert, so returning false leaves no half-written call
// behind.
bool add_demo_call(Connection& connection, const DemoCall& demo, std::int64_t now) {
    const auto caller = user_id_of(connection, demo.caller_email);
    if (!caller) return false;
    std::vector<std::int64_t> people{*caller};
    std::vector<std::pair<std::int64_t, std::string_view>> answers;
    for (const auto& callee : demo.callees) {
        const auto id = user_id_of(connection, callee.email);
        if (!id) return false;
        people.push_back(*id);
        answers.emplace_back(*id, callee.answer);
    }
    const auto conversation = conversation_of(connection, people);
    if (!conversation) return false;

    const auto started = now - demo.hours_ago * kHourMs;
    const auto call_id = add_call(connection, *conversation, *caller, demo.type, started);
    answers.emplace_back(*caller, "caller");
    for (const auto& [user_id, answer] : answers) add_participant(connection, call_id, user_id, answer);
    // The caller waits in the room from the start; who answered comes in some seconds later.
    const auto answered_at = started + 8'000;
    // For 125 seconds together, the caller's visit runs from 1,000 to 133,000 ms after the start
    // and the callee's from 8,000 to 133,000, so CallLog::list arrives at 125 seconds. With 0, the
    // caller is alone from 1,000 to 8,000, which counts as no shared time.
    const auto ended_at = answered_at + demo.seconds_together * 1000;
    auto visit = [&](std::int64_t user_id, std::int64_t from, std::int64_t to) {
        // The start time in the socket id keeps one person's visits to different calls apart.
        add_visit(connection, *conversation, user_id,
                  "demo-" + std::to_string(user_id) + "-" + std::to_string(from), from, to);
    };
    visit(*caller, started + 1'000, demo.seconds_together ? ended_at : answered_at);
    for (const auto& [user_id, answer] : answers) {
        // The caller's own entry, 'caller', is passed over here; that visit was added above.
        if (answer == "accepted") visit(user_id, answered_at, ended_at);
    }
    return true;
}

}  // namespace

std::size_t seed_demo_calls(storage::Database& db) {
    return db.write([&](Connection& connection) -> std::size_t {
        if (connection.prepare("SELECT id FROM calls LIMIT 1").found()) return 0;
        // Read once, so the calls keep their exact distances from each other.
        const auto now = now_ms();
        std::size_t added = 0;
        for (const auto& demo : demo_calls()) added += add_demo_call(connection, demo, now) ? 1 : 0;
        return added;
    });
}

}  // namespace korvel::calls
