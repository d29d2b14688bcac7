/*
 * Tests the activity store against a test database with real user rows. One test covers order,
 * separation between people and marking as read; the other fills a feed past its limit to see the
 * oldest records go. GoogleTest builds a new fixture for each test, so accounts and feeds are set
 * up again every time.
 */
#include "modules/activity/activity_store.h"

#include <gtest/gtest.h>

#include "modules/accounts/sql_account_store.h"
#include "support/new_person.h"
#include "support/test_database.h"

namespace korvel::activity {
namespace {

class ActivityStoreTest : public ::testing::Test {
  protected:
    std::int64_t person(const std::string& email) {
        return accounts_.create_user(korvel::testing::new_person(email));
    }

    // Declared first because the two stores below are built from it and must be destroyed before
    // it.
    korvel::testing::TestDatabase db_;
    accounts::SqlAccountStore accounts_{*db_};
    ActivityStore store_{*db_};
};

TEST_F(ActivityStoreTest, FeedsAreOwnNewestFirstAndMarkedReadTogether) {
    const auto ana = person("ana@x.test");
    const auto bia = person("bia@x.test");
    // Ana gets two records and Bia one, so a query that forgot the user would return three.
    store_.add({.user_id = ana,
                .kind = "mention",
                .actor_id = bia,
                .summary = "Bia mencionou você",
                .channel_id = {}},
               1000);
    store_.add({.user_id = ana, .kind = "system", .actor_id = {}, .summary = "Aviso", .channel_id = {}},
               2000);
    store_.add(
        {.user_id = bia, .kind = "reply", .actor_id = ana, .summary = "Ana respondeu", .channel_id = {}},
        3000);

    const auto feed = store_.feed_of(ana);
    ASSERT_EQ(feed.size(), 2u);
    // "Aviso" was added last and so comes first; Bia's mention moves to index 1.
    EXPECT_EQ(feed[0].summary, "Aviso");
    EXPECT_EQ(feed[1].actor_id, bia);
    EXPECT_FALSE(feed[0].read);

    store_.mark_all_read(ana);
    for (const auto& activity : store_.feed_of(ana)) EXPECT_TRUE(activity.read);
    EXPECT_FALSE(store_.feed_of(bia)[0].read) << "another person's feed is untouched";
}

TEST_F(ActivityStoreTest, AFeedKeepsOnlyItsNewestRecords) {
    const auto ana = person("ana@x.test");
    const auto limit = static_cast<int>(ActivityStore::kKeptPerPerson);
    // With a limit of 500 this adds 505 records, "0" to "504". The first five are pushed out,
    // which leaves "504" at the front and "5" at the back.
    for (int i = 0; i < limit + 5; ++i) {
        store_.add({.user_id = ana,
                    .kind = "system",
                    .actor_id = {},
                    .summary = std::to_string(i),
                    .channel_id = {}},
                   i);
    }
    const auto feed = store_.feed_of(ana);
    ASSERT_EQ(feed.size(), ActivityStore::kKeptPerPerson);
    EXPECT_EQ(feed.front().summary, std::to_string(limit + 4));
    EXPECT_EQ(feed.back().summary, "5");
}

}  // namespace
}  // namespace korvel::activity
