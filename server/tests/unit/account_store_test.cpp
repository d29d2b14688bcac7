/*
 * Checks the SQL account store against a fresh database per test: lookup by address, profile
 * updates, the share of accounts with a phone, and session expiry. The fixture's person() inserts
 * an account and returns its id, which the tests pass on to the other calls. Session times are
 * plain numbers handed in, so expiry is tested without waiting.
 */
#include "modules/accounts/sql_account_store.h"

#include <gtest/gtest.h>

#include "support/test_database.h"

namespace korvel::accounts {
namespace {

class AccountStoreTest : public ::testing::Test {
  protected:
    std::int64_t person(const std::string& email, const std::string& phone = {},
                        std::vector<std::string> roles = {}) {
        // The password hash is built from the address, so a credentials lookup shows whether it
        // found the right account.
        return store_.create_user({.email = email,
                                   .first_name = "Ana",
                                   .last_name = "Lima",
                                   .job_title = {},
                                   .department = {},
                                   .phone = phone,
                                   .company = {},
                                   .manager_id = {},
                                   .password_hash = "hash-of-" + email,
                                   .roles = std::move(roles),
                                   .permissions = {"formandos"}});
    }

    // Must stay declared before store_, which is built on it: members are constructed in this
    // order and destroyed in reverse.
    korvel::testing::TestDatabase db_;
    SqlAccountStore store_{*db_};
};

TEST_F(AccountStoreTest, APersonIsFoundByAddressWithRolesAndAProfileChangeKeepsTheRest) {
    const auto ana = person("ana@x.test", "+55 11 1234-5678", {"gestor", "admin"});
    EXPECT_EQ(store_.find_user_id("ana@x.test"), ana);
    // Lookup is by exact text, so a caller must normalise an address before asking.
    EXPECT_FALSE(store_.find_user_id("ANA@x.test")) << "addresses are stored normalised";
    EXPECT_EQ(store_.find_credentials("ana@x.test")->password_hash, "hash-of-ana@x.test");

    auto profile = store_.find_user(ana);
    ASSERT_TRUE(profile);
    // The roles went in as gestor, admin and come back in alphabetical order.
    EXPECT_EQ(profile->roles, (std::vector<std::string>{"admin", "gestor"}));
    EXPECT_EQ(profile->permissions, std::vector<std::string>{"formandos"});

    // The update carries names and phone but no roles, so the two roles must survive it. An id
    // without an account yields false.
    EXPECT_TRUE(store_.update_profile(ana, {.first_name = "Ana Maria", .last_name = "Lima", .phone = ""}));
    EXPECT_FALSE(store_.update_profile(ana + 100, {.first_name = "X", .last_name = {}, .phone = {}}));
    profile = store_.find_user(ana);
    EXPECT_EQ(profile->first_name, "Ana Maria");
    EXPECT_EQ(profile->phone, "");
    EXPECT_EQ(profile->roles.size(), 2u);
}

TEST_F(AccountStoreTest, TheShareOfAccountsWithAPhone) {
    // Zero accounts would mean dividing by zero; the share is defined as 0 there.
    EXPECT_EQ(store_.share_with_phone(), 0.0) << "no accounts";
    person("a@x.test", "+55 11 1111-1111");
    EXPECT_EQ(store_.share_with_phone(), 1.0);
    person("b@x.test");
    person("c@x.test");
    const auto d = person("d@x.test", "+55 11 2222-2222");
    // a and d have a phone, b and c do not: 2 of 4.
    EXPECT_EQ(store_.share_with_phone(), 0.5);
    // An empty phone counts as none, which leaves a alone: 1 of 4.
    store_.update_profile(d, {.first_name = "D", .last_name = {}, .phone = {}});
    EXPECT_EQ(store_.share_with_phone(), 0.25);
}

TEST_F(AccountStoreTest, ASessionIsFoundOnlyUntilItExpires) {
    const auto ana = person("ana@x.test");
    store_.create_session(
        {.token_hash = "t1", .user_id = ana, .created_at = 1000, .expires_at = 5000, .last_seen_at = 1000});
    // The expiry time is exclusive: with expires_at 5000 the session is live at 4999 and gone at
    // 5000.
    EXPECT_EQ(store_.find_live_session("t1", 4999)->user_id, ana);
    EXPECT_FALSE(store_.find_live_session("t1", 5000));
    EXPECT_FALSE(store_.find_live_session("t2", 1000));
    store_.delete_expired_sessions(6000);
    // Asks about a time at which the session was still live, so finding nothing proves the row was
    // deleted and not merely filtered out as expired.
    EXPECT_FALSE(store_.find_live_session("t1", 1000)) << "removed once expired";
}

}  // namespace
}  // namespace korvel::accounts
