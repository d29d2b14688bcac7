/*
 * Checks how the call log turns rings, answers, declines, cancels and room visits into each
 * person's list of calls. time_together is tested alone on a table of visits; the fixture then
 * runs the log on a real database, with a feed that records missed-call notices. Tests first
 * create a conversation, then report call events and visits with explicit times, and finally list
 * the calls as seen by one person at a chosen moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/accounts/sql_account_store.h"
#include "modules/calls/call_log.h"
#include "modules/calls/call_routes.h"
#include "modules/conversations/sql_conversation_store.h"
#include "support/new_person.h"
#include "support/test_database.h"

namespace korvel::calls {
namespace {

using conversations::ConversationType;

TEST(CallLog, TimeTogetherCountsOnlyWhileTwoDifferentPeopleAreIn) {
    struct Case {
        const char* what;
        std::vector<RoomVisit> visits;
        std::int64_t expected;
    };
    // Each visit is user id, start, end. Time counts while at least two different ids are present.
    // In "overlap", 2 is in from 100 to 250 while 1 stays until 300, giving 150. In the
    // second-window case, person 1 is in from 0 to 300 and person 2 from 100, giving 200. With
    // three people, two or more are in from 50, when 2 joins, to 300, when 3 leaves, giving 250.
    const std::vector<Case> cases = {
        {"nobody", {}, 0},
        {"alone", {{1, 0, 500}}, 0},
        {"one after the other", {{1, 0, 100}, {2, 100, 200}}, 0},
        {"overlap", {{1, 0, 300}, {2, 100, 250}}, 150},
        {"one person in two windows is still one", {{1, 0, 300}, {1, 50, 200}}, 0},
        {"a second window does not count twice", {{1, 0, 300}, {1, 50, 200}, {2, 100, 400}}, 200},
        {"three people, the call goes on while two stay", {{1, 0, 100}, {2, 50, 400}, {3, 80, 300}}, 250},
        {"clipped to the window", {{1, -500, 2000}, {2, -400, 1500}}, 1000},
    };
    for (const auto& c : cases) {
        // The window is 0 to 1000, so the last case, where both are in from before 0 until after
        // 1000, counts exactly 1000.
        EXPECT_EQ(time_together(c.visits, 0, 1000), c.expected) << c.what;
    }
}

// Keeps the activities it is given in order, so a test can check who was told of a missed call and
// who was not.
class RecordingFeed final : public activity::ActivityFeed {
  public:
    void record(const activity::NewActivity& activity) override { told.push_back(activity); }
    std::vector<activity::NewActivity> told;
};

class CallLogTest : public ::testing::Test {
  protected:
    std::int64_t person(const std::string& first_name) {
        auto user = testing::new_person(first_name + "@x.test");
        user.first_name = first_name;
        return accounts_.create_user(std::move(user));
    }
    std::int64_t conversation(ConversationType type, std::vector<std::int64_t> members) {
        // The first member is also the creator, so the member list must not be empty.
        return conversations_.create_conversation({.type = type,
                                                   .name = type == ConversationType::Dm ? "" : "grupo",
                                                   .topic = {},
                                                   .is_private = false,
                                                   .created_by = members.front(),
                                                   .member_ids = members,
                                                   .team_id = {}});
    }
    // One visit of a socket of `user_id` to the conversation's call room, in seconds from t0.
    void visit(std::int64_t conversation_id, std::int64_t user_id, std::int64_t from_s, std::int64_t to_s) {
        // A new socket name per visit: `left` receives no conversation or user, so the name is
        // what ties it to its `joined`.
        const auto socket = "s" + std::to_string(++sockets_);
        log_.joined(conversation_id, user_id, socket, t0 + from_s * 1000);
        log_.left(socket, t0 + to_s * 1000);
    }
    static std::vector<std::int64_t> ids(std::initializer_list<std::int64_t> list) { return list; }

    // Times are in milliseconds, while the visits of the tests and the durations of the log are in
    // seconds.
    static constexpr std::int64_t t0 = 1'700'000'000'000;
    korvel::testing::TestDatabase db_;
    accounts::SqlAccountStore accounts_{*db_};
    conversations::SqlConversationStore conversations_{*db_};
    RecordingFeed feed_;
    CallLog log_{*db_, feed_};
    int sockets_ = 0;
    // These initialisers insert accounts through person(), so they must stay below accounts_ and
    // db_.
    const std::int64_t ana = person("ana");
    const std::int64_t bia = person("bia");
    const std::int64_t caio = person("caio");
    const std::int64_t dan = person("dan");
};

TEST_F(CallLogTest, AGroupCallIsSeenByEachFromTheirSide) {
    const auto group = conversation(ConversationType::Group, {ana, bia, caio});
    log_.rang(group, ana, {bia, caio}, "video", t0);
    log_.answered(group, bia, ana);
    // Ana is in from second 1 to 70 and bia from 5 to 65, so they are together for 60 seconds, the
    // duration both of them see below.
    visit(group, ana, 1, 70);
    visit(group, bia, 5, 65);
    // The cancel names both callees, but bia has already answered. Caio is the one still ringing,
    // so he alone gets a notice.
    log_.cancelled(group, ana, "Ana Lima", {bia, caio});

    const auto later = t0 + 3'600'000;
    const auto mine = log_.list(ana, later);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].direction, "outgoing");
    // The list leaves out the person asking and keeps caio, who did not pick up.
    EXPECT_EQ(mine[0].with_user_ids, ids({bia, caio}));
    EXPECT_EQ(mine[0].type, "video");
    EXPECT_EQ(mine[0].ts, t0);
    EXPECT_EQ(mine[0].duration_sec, 60);

    const auto bias = log_.list(bia, later);
    ASSERT_EQ(bias.size(), 1u);
    EXPECT_EQ(bias[0].direction, "incoming");
    EXPECT_EQ(bias[0].with_user_ids, ids({ana, caio})) << "the caller comes first";
    EXPECT_EQ(bias[0].duration_sec, 60);

    // Caio neither answered nor entered the room, so his entry shows 0 seconds although the call
    // lasted 60 for the others.
    const auto caios = log_.list(caio, later);
    ASSERT_EQ(caios.size(), 1u);
    EXPECT_EQ(caios[0].direction, "missed");
    EXPECT_EQ(caios[0].duration_sec, 0);

    EXPECT_TRUE(log_.list(dan, later).empty()) << "someone outside the call sees nothing of it";

    ASSERT_EQ(feed_.told.size(), 1u) << "only who let it ring is told";
    EXPECT_EQ(feed_.told[0].user_id, caio);
    EXPECT_EQ(feed_.told[0].kind, "missed_call");
    EXPECT_EQ(feed_.told[0].actor_id, ana);
    EXPECT_EQ(feed_.told[0].channel_id, group);
    // The wording follows the call type: "vídeo" here, "áudio" for the audio call in the next
    // test.
    EXPECT_EQ(feed_.told[0].summary, "Chamada de vídeo perdida de Ana Lima.");
}

TEST_F(CallLogTest, ADeclinedCallIsMissedForTheCalleeWithoutANoticeAndAnswersCountOnce) {
    const auto direct = conversation(ConversationType::Dm, {ana, bia});
    log_.rang(direct, ana, {bia}, "audio", t0);
    // Declining ends the ringing for bia, so the answer and the two cancels that follow find
    // nothing left to change.
    log_.declined(direct, bia, ana);
    log_.answered(direct, bia, ana);  // too late: it no longer rings
    log_.cancelled(direct, ana, "Ana Lima", {bia});
    log_.cancelled(direct, ana, "Ana Lima", {bia});

    const auto later = t0 + 60'000;
    EXPECT_EQ(log_.list(ana, later).at(0).direction, "outgoing");
    EXPECT_EQ(log_.list(ana, later).at(0).duration_sec, 0);
    EXPECT_EQ(log_.list(bia, later).at(0).direction, "missed");
    EXPECT_TRUE(feed_.told.empty()) << "declining is not missing";

    // A cancel tells a callee once, however often it comes.
    log_.rang(direct, ana, {bia}, "audio", t0 + 1000);
    // This is a new call that bia has not declined, so the first cancel produces the notice; the
    // second finds it no longer ringing.
    log_.cancelled(direct, ana, "Ana Lima", {bia});
    log_.cancelled(direct, ana, "Ana Lima", {bia});
    EXPECT_EQ(feed_.told.size(), 1u);
    EXPECT_EQ(feed_.told[0].summary, "Chamada de áudio perdida de Ana Lima.");
}

TEST_F(CallLogTest, AnAnswerGoesToTheLatestCallThatStillRingsAndOnlyFromItsCaller) {
    const auto group = conversation(ConversationType::Group, {ana, bia, caio});
    log_.rang(group, ana, {bia, caio}, "audio", t0);
    log_.rang(group, caio, {ana, bia}, "video", t0 + 1000);
    // Both calls ring for bia. The caller named in the answer picks caio's video call and leaves
    // ana's ringing.
    log_.answered(group, bia, caio);
    // Must have no effect: if an unknown caller fell back to the latest ringing call, ana's would
    // be listed as incoming and not as missed.
    log_.answered(group, bia, dan);  // dan rang nobody here

    const auto calls = log_.list(bia, t0 + 5000);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].type, "video") << "newest first";
    EXPECT_EQ(calls[0].direction, "incoming");
    EXPECT_EQ(calls[1].direction, "missed") << "ana's call still rang for bia";
}

TEST_F(CallLogTest, DurationsComeFromTheRoomAroundEachCall) {
    const auto direct = conversation(ConversationType::Dm, {ana, bia});
    // The caller's window may be in the room a moment before the ring is recorded.
    visit(direct, ana, -2, 125);
    log_.rang(direct, ana, {bia}, "video", t0);
    log_.answered(direct, bia, ana);
    // Ana is in from -2 to 125 and bia from 5 to 125, so the first call lasts 120 seconds.
    visit(direct, bia, 5, 125);
    // A second call an hour later: its room time is its own.
    log_.rang(direct, bia, {ana}, "audio", t0 + 3'600'000);
    log_.answered(direct, ana, bia);
    visit(direct, bia, 3601, 3700);
    // Bia is in from 3601 to 3700 and ana from 3605 to 3645, giving 40 seconds. Both calls use the
    // same room, so adding up all its visits would give 160 for each.
    visit(direct, ana, 3605, 3645);

    const auto calls = log_.list(ana, t0 + 7'200'000);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].direction, "incoming");
    EXPECT_EQ(calls[0].duration_sec, 40);
    EXPECT_EQ(calls[1].direction, "outgoing");
    EXPECT_EQ(calls[1].duration_sec, 120);

    // Someone still in the room: the call lasts until now.
    log_.rang(direct, ana, {bia}, "audio", t0 + 8'000'000);
    log_.answered(direct, bia, ana);
    // Neither socket leaves, so these visits have no end and the time passed to list serves as
    // one.
    log_.joined(direct, ana, "open-a", t0 + 8'001'000);
    log_.joined(direct, bia, "open-b", t0 + 8'002'000);
    // Two people are present from 8002 seconds, when bia joins, until the listing at 8032: 30
    // seconds.
    EXPECT_EQ(log_.list(bia, t0 + 8'032'000).at(0).duration_sec, 30);
}

TEST_F(CallLogTest, AListingSendsTheNewestCallsAndTheirJson) {
    const auto direct = conversation(ConversationType::Dm, {ana, bia});
    // Two calls more than a listing holds, so the two oldest must drop out.
    const auto total = static_cast<std::int64_t>(CallLog::kMaxListed) + 2;
    for (std::int64_t i = 0; i < total; ++i) log_.rang(direct, ana, {bia}, "audio", t0 + i * 1000);
    const auto calls = log_.list(bia, t0 + total * 1000);
    ASSERT_EQ(calls.size(), CallLog::kMaxListed);
    // The last ring has i = total - 1, and the newest call comes first.
    EXPECT_EQ(calls.front().ts, t0 + (total - 1) * 1000);

    // In the JSON, ids are decimal strings, while the time and the duration stay numbers.
    const auto json = call_json(calls.front());
    EXPECT_EQ(json["id"], std::to_string(calls.front().id));
    EXPECT_EQ(json["withUserIds"], nlohmann::json::array({std::to_string(ana)}));
    EXPECT_EQ(json["direction"], "missed");
    EXPECT_EQ(json["durationSec"], 0);
    EXPECT_EQ(json["ts"], t0 + (total - 1) * 1000);
}

}  // namespace
}  // namespace korvel::calls
