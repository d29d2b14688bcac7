/*
 * Exercises the conversation, account and presence stores against one shared test database, so
 * that what one store writes can be read back through another. The fixture is built anew for each
 * of its tests, and people have to be created before they can join a conversation or show a
 * presence. The presence test is a single running story in which every step depends on the state
 * the previous one left behind. The seeding test needs its demo accounts first, and the connection
 * counter at the end is plain memory with no database behind it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "modules/accounts/demo_people.h"
#include "modules/accounts/demo_seed.h"
#include "modules/accounts/sql_account_store.h"
#include "modules/conversations/demo_conversations.h"
#include "modules/conversations/sql_conversation_store.h"
#include "modules/conversations/team_repository.h"
#include "modules/presence/connection_counter.h"
#include "modules/presence/sql_presence_store.h"
#include "support/test_database.h"

namespace korvel {
namespace {

using conversations::ConversationType;

class ConversationStoreTest : public ::testing::Test {
  protected:
    // Creates an account that differs from the others by its email alone and answers its id. The
    // password hash is a placeholder, which is enough because no test here signs in with it.
    std::int64_t person(const std::string& email) {
        return accounts_.create_user({.email = email,
                                      .first_name = "Pessoa",
                                      .last_name = "Teste",
                                      .job_title = "",
                                      .department = "",
                                      .phone = "",
                                      .company = "",
                                      .manager_id = {},
                                      .password_hash = "not-a-hash",
                                      .roles = {},
                                      .permissions = {}});
    }

    // Must stay the first member: the stores below are built from *db_, and members are
    // constructed in order of declaration and destroyed in reverse.
    korvel::testing::TestDatabase db_;
    accounts::SqlAccountStore accounts_{*db_};
    conversations::SqlConversationStore conversations_{*db_};
    presence::SqlPresenceStore presence_{*db_};
};

TEST_F(ConversationStoreTest, MembershipIsPerConversation) {
    const auto ana = person("ana@x.test");
    const auto bia = person("bia@x.test");
    const auto caio = person("caio@x.test");
    EXPECT_FALSE(conversations_.has_conversations());
    // ana is listed twice, as creator and again at the end; the lookup further down still answers
    // this conversation once for her.
    const auto dm = conversations_.create_conversation({.type = ConversationType::Dm,
                                                        .name = "",
                                                        .topic = "",
                                                        .is_private = false,
                                                        .created_by = ana,
                                                        .member_ids = {ana, bia, ana}});
    // A conversation may have no creator: created_by is left empty here and the call still
    // succeeds.
    const auto team = conversations_.create_conversation({.type = ConversationType::Channel,
                                                          .name = "time",
                                                          .topic = "",
                                                          .is_private = true,
                                                          .created_by = {},
                                                          .member_ids = {ana, caio}});
    EXPECT_TRUE(conversations_.has_conversations());

    EXPECT_EQ(conversations_.conversation_ids_of(ana), (std::vector<std::int64_t>{dm, team}));
    EXPECT_EQ(conversations_.conversation_ids_of(bia), std::vector<std::int64_t>{dm});
    EXPECT_TRUE(conversations_.are_members(dm, {ana, bia}));
    // Every id asked about has to be a member. ana is in the dm but caio is not, so the answer for
    // the pair is no.
    EXPECT_FALSE(conversations_.are_members(dm, {ana, caio}));
    // An unknown conversation answers no rather than throwing.
    EXPECT_FALSE(conversations_.are_members(team + 100, {ana}));
}

TEST_F(ConversationStoreTest, AMemberWhoIsNotAPersonIsRefusedWhole) {
    const auto ana = person("ana@x.test");
    // The creator and the first member are valid, so the one bad id is what refuses the call. The
    // check after it shows that no conversation row stayed behind without its members.
    EXPECT_ANY_THROW(conversations_.create_conversation({.type = ConversationType::Group,
                                                         .name = "g",
                                                         .topic = "",
                                                         .is_private = false,
                                                         .created_by = ana,
                                                         .member_ids = {ana, ana + 1000}}));
    EXPECT_FALSE(conversations_.has_conversations());
}

TEST_F(ConversationStoreTest, ConnectingShowsTheChosenPresenceAndOnlyChangesAreAnswered) {
    const auto ana = person("ana@x.test");
    const auto bia = person("bia@x.test");
    // Reduces changes to id and status. The status text is left out, which is why it is compared
    // separately where it matters.
    const auto shown = [](const std::vector<presence::PresenceChange>& changes) {
        std::vector<std::pair<std::int64_t, std::string>> result;
        for (const auto& change : changes) result.emplace_back(change.user_id, change.shown.status);
        return result;
    };
    using Shown = std::vector<std::pair<std::int64_t, std::string>>;
    // Runs one presence write for the given people, with the flag beside each id standing in for
    // whether that person is connected.
    const auto show = [this](const std::vector<std::pair<std::int64_t, bool>>& people) {
        std::vector<std::int64_t> ids;
        std::map<std::int64_t, bool> connected;
        for (const auto& [id, on] : people) {
            ids.push_back(id);
            connected[id] = on;
        }
        return presence_.show(
            ids,
            [&connected](const std::vector<std::int64_t>& asked) {
                // One answer per id asked, in the same order, since the answers carry no ids of
                // their own. An id that was not in the list makes at() throw, which would fail the
                // test.
                std::vector<presence::Online> answers;
                for (const auto id : asked)
                    answers.push_back(connected.at(id) ? presence::Online::yes : presence::Online::no);
                return answers;
            },
            {});
    };

    // bia is not connected and her new account has nothing to change, so ana alone is reported.
    EXPECT_EQ(shown(show({{ana, true}, {bia, false}})), (Shown{{ana, "available"}}));
    EXPECT_EQ(shown(show({{ana, true}})), Shown{});  // nothing new to tell
    EXPECT_EQ(shown(show({{ana, false}})), (Shown{{ana, "offline"}}));

    (*db_).write([](storage::Connection& connection) {
        // There is no WHERE, so both people now have dnd as their choice. Nothing is shown
        // differently until the next show().
        connection.exec("UPDATE users SET chosen_presence = 'dnd', status_text = 'Em reunião'");
    });
    const auto online = show({{bia, true}, {ana, true}});
    // The changes come back in the order the ids were given, bia first, and the lines below index
    // into them on that basis.
    ASSERT_EQ(shown(online), (Shown{{bia, "dnd"}, {ana, "dnd"}}));
    EXPECT_EQ(online[0].shown.status_text, "Em reunião");
    // Being disconnected wins over the choice, but does not erase it: reconnecting two lines
    // further down brings dnd back without choosing again.
    EXPECT_EQ(shown(show({{ana, false}})), (Shown{{ana, "offline"}}));
    EXPECT_EQ(accounts_.find_user(ana)->presence, "offline");
    EXPECT_EQ(shown(show({{ana, true}})), (Shown{{ana, "dnd"}}));
    EXPECT_EQ(accounts_.find_user(ana)->presence, "dnd");
    EXPECT_EQ(show({{ana + 1000, true}}).size(), 0u);  // nobody by that id

    // A choice is recorded, and shown by the next write even when only the status line changed.
    ASSERT_TRUE(presence_.choose(ana, "dnd", "Almoço"));
    // Choosing for an id nobody has answers false instead of throwing.
    EXPECT_FALSE(presence_.choose(ana + 1000, "dnd", std::nullopt));
    const auto yes = [](const std::vector<std::int64_t>& asked) {
        return std::vector<presence::Online>(asked.size(), presence::Online::yes);
    };
    // ana's status is dnd before and after, yet she is reported, with her new text. bia is
    // connected and unchanged, so she is not.
    const auto chosen = presence_.show({ana, bia}, yes, {ana});
    ASSERT_EQ(shown(chosen), (Shown{{ana, "dnd"}}));
    EXPECT_EQ(chosen[0].shown.status_text, "Almoço");

    // Whoever cannot be told about keeps what they show; the others in the batch are written.
    const auto partly = presence_.show(
        {ana, bia},
        [&](const std::vector<std::int64_t>&) {
            // Answers are matched by position: unknown is for ana and no is for bia.
            return std::vector<presence::Online>{presence::Online::unknown, presence::Online::no};
        },
        {});
    EXPECT_EQ(shown(partly), (Shown{{bia, "offline"}}));
    EXPECT_EQ(accounts_.find_user(ana)->presence, "dnd");
}

TEST_F(ConversationStoreTest, DemoConversationsAreSeededOnceWithEveryoneInTheGeneralChannel) {
    // The accounts come first, because the demo conversations are made for the people found in
    // them.
    seed::seed_demo(accounts_, "demo-pass");
    EXPECT_GT(seed::seed_demo_conversations(*db_, conversations_, accounts_), 0u);
    // The second run reports nothing created, so seeding can be repeated on a database that
    // already has the data.
    EXPECT_EQ(seed::seed_demo_conversations(*db_, conversations_, accounts_), 0u);

    std::vector<std::int64_t> everyone;
    for (const auto& demo : seed::demo_people()) everyone.push_back(*accounts_.find_user_id(demo.email));
    std::set<std::int64_t> shared_by_all;
    // A conversation that everyone shares must be among the first person's, so searching that one
    // list is enough.
    for (const auto id : conversations_.conversation_ids_of(everyone.front())) {
        if (conversations_.are_members(id, everyone)) shared_by_all.insert(id);
    }
    EXPECT_EQ(shared_by_all.size(), 1u);
    EXPECT_GE(
        conversations_.conversation_ids_of(*accounts_.find_user_id("bruno.costa@demo.korvel.test")).size(),
        3u);

    // Every channel lives in a team, the private one's only for its members.
    conversations::TeamRepository teams(*db_);
    // Collected into a set, so the order in which teams_of answers does not matter.
    std::set<std::string> helena_teams;
    for (const auto& team : teams.teams_of(*accounts_.find_user_id("helena.duarte@demo.korvel.test"))) {
        helena_teams.insert(team.fields.name);
        EXPECT_EQ(team.channel_ids.size(), 1u) << team.fields.name;
    }
    EXPECT_EQ(helena_teams, (std::set<std::string>{"Financeiro", "Toda a empresa"}));
    const auto discoverable =
        teams.discoverable_for(*accounts_.find_user_id("helena.duarte@demo.korvel.test"));
    ASSERT_EQ(discoverable.size(), 2u) << "the other public teams";
}

// opened() answers true when a person goes from no connection to one, and closed() when the last
// one ends. Person 1 opens twice and closes twice, giving true, false, false, true. Person 2 is
// counted apart and is still online at the end.
TEST(ConnectionCounter, TellsTheFirstAndTheLastConnectionOfEachPerson) {
    presence::ConnectionCounter counter;
    EXPECT_TRUE(counter.opened(1));
    EXPECT_FALSE(counter.opened(1));
    EXPECT_TRUE(counter.opened(2));
    EXPECT_FALSE(counter.closed(1));
    EXPECT_TRUE(counter.is_online(1));
    EXPECT_TRUE(counter.closed(1));
    EXPECT_FALSE(counter.is_online(1));
    EXPECT_FALSE(counter.closed(1));  // a close without an open changes nothing
    EXPECT_TRUE(counter.is_online(2));
}

}  // namespace
}  // namespace korvel
