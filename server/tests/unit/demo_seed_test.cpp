/*
 * Seeds demo accounts, conversations and calls into a test database and reads them back through
 * the SQL account store and the call log. The fixture supplies a database and a store bound to it,
 * and its tests run the seeding themselves before looking at the rows. Running a seed twice must
 * add nothing the second time. Two further tests stand outside the fixture: one checks the plain
 * list of people without a database, the other that an empty password is refused.
 */
#include "modules/accounts/demo_seed.h"

#include <gtest/gtest.h>

#include <set>

#include "modules/accounts/demo_people.h"
#include "modules/accounts/passwords.h"
#include "modules/accounts/permissions.h"
#include "modules/accounts/sql_account_store.h"
#include "modules/calls/call_log.h"
#include "modules/calls/demo_calls.h"
#include "modules/conversations/demo_conversations.h"
#include "modules/conversations/sql_conversation_store.h"
#include "support/test_database.h"
#include "util/clock.h"

namespace korvel::seed {
namespace {

class DemoSeedTest : public ::testing::Test {
  protected:
    // Declared before the store, which binds to the database in its own initializer; members are
    // built in this order and destroyed in reverse.
    korvel::testing::TestDatabase db_;
    accounts::SqlAccountStore storage_{*db_};
};

TEST_F(DemoSeedTest, SeedingTwiceAddsEveryoneOnce) {
    EXPECT_EQ(seed_demo(storage_, "demo-pass"), demo_people().size());
    // The second password differs on purpose: if the hash had been rewritten, the check below
    // against "demo-pass" would fail.
    EXPECT_EQ(seed_demo(storage_, "another-pass"), 0u);
    // The second run did not touch existing accounts.
    auto credentials = storage_.find_credentials("bruno.costa@demo.korvel.test");
    ASSERT_TRUE(credentials);
    EXPECT_TRUE(accounts::verify_password(credentials->password_hash, "demo-pass"));
}

// Drops each entry it is given. The call log needs a feed to be constructed, and this test looks
// only at the log's list.
class NoActivity final : public activity::ActivityFeed {
  public:
    void record(const activity::NewActivity&) override {}
};

TEST_F(DemoSeedTest, TheCallHistoryIsAddedOnceAndShowsEachSide) {
    conversations::SqlConversationStore conversations(*db_);
    seed_demo(storage_, "demo-pass");
    // The call history comes last, after the accounts and the conversations between them.
    seed_demo_conversations(*db_, conversations, storage_);
    EXPECT_EQ(calls::seed_demo_calls(*db_), 5u);
    EXPECT_EQ(calls::seed_demo_calls(*db_), 0u);

    NoActivity activity;
    calls::CallLog log(*db_, activity);
    const auto bruno = *storage_.find_user_id("bruno.costa@demo.korvel.test");
    std::vector<std::string> seen;
    // Five calls are seeded but four are expected here, as the list holds only what this user
    // sees. The direction is told from his side too.
    for (const auto& call : log.list(bruno, now_ms())) {
        seen.push_back(call.direction + " " + call.type + " " + std::to_string(call.duration_sec));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"outgoing audio 125", "missed audio 0", "outgoing video 750",
                                              "incoming video 2820"}));
}

TEST_F(DemoSeedTest, AdministratorHasTheAdminRoleAndEveryPermission) {
    seed_demo(storage_, "demo-pass");
    auto id = storage_.find_user_id("admin@demo.korvel.test");
    ASSERT_TRUE(id);
    auto admin = storage_.find_user(*id);
    EXPECT_EQ(admin->first_name + " " + admin->last_name, "Ana Administradora");
    EXPECT_EQ(admin->roles, std::vector<std::string>{"admin"});
    // Compared as sets, so the order of the permissions does not matter, while a missing or an
    // extra one still fails.
    EXPECT_EQ(std::set<std::string>(admin->permissions.begin(), admin->permissions.end()),
              std::set<std::string>(accounts::kAllPermissions.begin(), accounts::kAllPermissions.end()));
}

TEST_F(DemoSeedTest, EveryManagerChainEndsAtTheSingleTopPerson) {
    seed_demo(storage_, "demo-pass");
    std::set<std::int64_t> tops;
    for (const auto& person : demo_people()) {
        auto user = storage_.find_user(*storage_.find_user_id(person.email));
        // Starts with the person's own id, so a chain that leads back to its start is caught as
        // well.
        std::set<std::int64_t> visited{user->id};
        while (user->manager_id) {
            // An insert that adds nothing means this manager was already passed, as in A, B, A.
            // The assertion then ends the test, where the loop would otherwise go round forever.
            ASSERT_TRUE(visited.insert(*user->manager_id).second) << "cycle above " << person.email;
            user = storage_.find_user(*user->manager_id);
        }
        tops.insert(user->id);
    }
    EXPECT_EQ(tops.size(), 1u);
}

TEST(DemoPeople, EnoughPeopleWithDistinctWellFormedAddresses) {
    const auto& people = demo_people();
    EXPECT_GE(people.size(), 13u);  // twelve and the administrator
    std::set<std::string_view> emails;
    for (const auto& person : people) {
        EXPECT_TRUE(person.email.ends_with("@demo.korvel.test")) << person.email;
        EXPECT_FALSE(person.job_title.empty() || person.department.empty() || person.phone.empty())
            << person.email;
        // The insert reports false for an address already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(emails.insert(person.email).second) << person.email;
    }
    EXPECT_TRUE(emails.contains("bruno.costa@demo.korvel.test"));
}

TEST(DemoSeed, RefusesAnEmptyPassword) {
    korvel::testing::TestDatabase db;
    accounts::SqlAccountStore storage(*db);
    EXPECT_THROW(seed_demo(storage, ""), std::invalid_argument);
    // The refusal has to come before anything is written, so not even the administrator exists
    // afterwards.
    EXPECT_FALSE(storage.find_user_id("admin@demo.korvel.test"));
}

}  // namespace
}  // namespace korvel::seed
