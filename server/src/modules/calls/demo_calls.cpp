#include "modules/calls/demo_calls.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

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
    auto ids = connection.prepare("SELECT id FROM users WHERE email = ?").bind(1, email).int64_column();
    if (ids.empty()) return std::nullopt;
    return ids.front();
}

// The demo conversation whose members are exactly these people.
std::optional<std::int64_t> conversation_of(Connection& connection, const std::vector<std::int64_t>& people) {
    auto candidates = connection
                          .prepare(
                              "SELECT conversation_id FROM conversation_members WHERE user_id = ?"
                              " ORDER BY conversation_id")
                          .bind(1, people.front())
                          .int64_column();
    for (const auto id : candidates) {
        auto members = connection
                           .prepare(
                               "SELECT user_id FROM conversation_members WHERE conversation_id = ?"
                               " ORDER BY user_id")
                           .bind(1, id)
                           .int64_column();
        auto wanted = people;
        std::sort(wanted.begin(), wanted.end());
        if (members == wanted) return id;
    }
    return std::nullopt;
}

void add_visit(Connection& connection, std::int64_t conversation_id, std::int64_t user_id,
               std::int64_t joined_at, std::int64_t left_at) {
    connection
        .prepare(
            "INSERT INTO call_room_visits (conversation_id, user_id, socket_id, joined_at, left_at)"
            " VALUES (?, ?, ?, ?, ?)")
        .bind(1, conversation_id)
        .bind(2, user_id)
        .bind(3, "demo-" + std::to_string(user_id) + "-" + std::to_string(joined_at))
        .bind(4, joined_at)
        .bind(5, left_at)
        .run();
}

bool add_call(Connection& connection, const DemoCall& demo, std::int64_t now) {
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
    const auto call_id = connection
                             .prepare(
                                 "INSERT INTO calls (conversation_id, caller_id, type, started_at)"
                                 " VALUES (?, ?, ?, ?) RETURNING id")
                             .bind(1, *conversation)
                             .bind(2, *caller)
                             .bind(3, demo.type)
                             .bind(4, started)
                             .int64_column()
                             .at(0);
    answers.emplace_back(*caller, "caller");
    for (const auto& [user_id, answer] : answers) {
        connection.prepare("INSERT INTO call_participants (call_id, user_id, answer) VALUES (?, ?, ?)")
            .bind(1, call_id)
            .bind(2, user_id)
            .bind(3, answer)
            .run();
    }
    // The caller waits in the room from the start; who answered comes in some seconds later.
    const auto answered_at = started + 8'000;
    const auto ended_at = answered_at + demo.seconds_together * 1000;
    add_visit(connection, *conversation, *caller, started + 1'000,
              demo.seconds_together ? ended_at : answered_at);
    for (const auto& [user_id, answer] : answers) {
        if (answer == "accepted") add_visit(connection, *conversation, user_id, answered_at, ended_at);
    }
    return true;
}

}  // namespace

std::size_t seed_demo_calls(storage::Database& db) {
    return db.write([&](Connection& connection) -> std::size_t {
        if (!connection.prepare("SELECT id FROM calls LIMIT 1").int64_column().empty()) return 0;
        const auto now = now_ms();
        std::size_t added = 0;
        for (const auto& demo : demo_calls()) added += add_call(connection, demo, now) ? 1 : 0;
        return added;
    });
}

}  // namespace korvel::calls
