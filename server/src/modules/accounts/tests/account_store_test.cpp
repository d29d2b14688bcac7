/*
 * Runs the SQL account store against a test database and checks accounts, profile changes, the
 * phone share and sessions through the store's own calls. A helper fills in a whole account, so a
 * test names just the address, phone and roles it cares about. Times are plain numbers passed in
 * by the test, so expiry and ordering are checked without waiting. The share test counts on
 * starting with no accounts at all.
 */
#include "modules/accounts/sql_account_store.h"

#include <gtest/gtest.h>

#include "support/test_database.h"

namespace korvel::accounts {
namespace {

class AccountStoreTest : public ::testing::Test {
  protected:
    // Returns the new person's id. The stored hash is built from the address, so a test can tell
    // whose hash came back.
    std::int64_t person(const std::string& email, const std::string& phone = {},
                        std::vector<std::string> roles = {}) {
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

    // Must stay above store_: members are built in this order and torn down in reverse, and the
    // store is built on *db_.
    korvel::testing::TestDatabase db_;
    SqlAccountStore store_{*db_};
};

TEST_F(AccountStoreTest, APersonIsFoundByAddressWithRolesAndAProfileChangeKeepsTheRest) {
    const auto ana = person("ana@x.test", "+55 11 1234-5678", {"gestor", "admin"});
    EXPECT_EQ(store_.find_user_id("ana@x.test"), ana);
    // The lookup compares the address as given, so a caller has to normalise it first.
    EXPECT_FALSE(store_.find_user_id("ANA@x.test")) << "addresses are stored normalised";
    EXPECT_EQ(store_.find_credentials("ana@x.test")->password_hash, "hash-of-ana@x.test");

    auto profile = store_.find_user(ana);
    ASSERT_TRUE(profile);
    // Roles went in as gestor, admin and come back sorted by name.
    EXPECT_EQ(profile->roles, (std::vector<std::string>{"admin", "gestor"}));
    EXPECT_EQ(profile->permissions, std::vector<std::string>{"formandos"});

    // An empty phone overwrites the stored one; it does not mean "leave unchanged".
    EXPECT_TRUE(store_.update_profile(ana, {.first_name = "Ana Maria", .last_name = "Lima", .phone = ""}));
    // No account has this id, and the update says so by returning false.
    EXPECT_FALSE(store_.update_profile(ana + 100, {.first_name = "X", .last_name = {}, .phone = {}}));
    profile = store_.find_user(ana);
    EXPECT_EQ(profile->first_name, "Ana Maria");
    EXPECT_EQ(profile->phone, "");
    EXPECT_EQ(profile->roles.size(), 2u);
}

TEST_F(AccountStoreTest, TheShareOfAccountsWithAPhone) {
    EXPECT_EQ(store_.share_with_phone(), 0.0) << "no accounts";
    person("a@x.test", "+55 11 1111-1111");
    EXPECT_EQ(store_.share_with_phone(), 1.0);
    person("b@x.test");
    person("c@x.test");
    const auto d = person("d@x.test", "+55 11 2222-2222");
    // Two of four accounts, a and d, have a phone: 2 / 4. The fractions used here are exact in
    // binary, so plain equality works.
    EXPECT_EQ(store_.share_with_phone(), 0.5);
    // An empty phone counts as none, which leaves a alone: 1 / 4.
    store_.update_profile(d, {.first_name = "D", .last_name = {}, .phone = {}});
    EXPECT_EQ(store_.share_with_phone(), 0.25);
}

TEST_F(AccountStoreTest, ASessionIsFoundOnlyUntilItExpires) {
    const auto ana = person("ana@x.test");
    store_.create_session({.token_hash = "t1",
                           .user_id = ana,
                           .created_at = 1000,
                           .expires_at = 5000,
                           .last_seen_at = 1000,
                           .device = {},
                           .confirmed_at = 0});
    // The expiry instant itself is already too late: with expires_at 5000, 4999 finds the session
    // and 5000 does not.
    EXPECT_EQ(store_.find_live_session("t1", 4999)->user_id, ana);
    EXPECT_FALSE(store_.find_live_session("t1", 5000));
    EXPECT_FALSE(store_.find_live_session("t2", 1000));
    store_.delete_expired_sessions(6000);
    // At 1000 the session would still be live, so finding nothing shows that the row is gone and
    // not just filtered out by time.
    EXPECT_FALSE(store_.find_live_session("t1", 1000)) << "removed once expired";
}

TEST_F(AccountStoreTest, APersonListsAndEndsOnlyTheirOwnSessions) {
    const auto ana = person("ana@x.test");
    const auto bia = person("bia@x.test");
    auto open = [this](std::string hash, std::int64_t user, std::int64_t seen, std::int64_t expires) {
        store_.create_session({.token_hash = std::move(hash),
                               .user_id = user,
                               .created_at = 1000,
                               .expires_at = expires,
                               .last_seen_at = seen,
                               .device = "Navegador " + std::to_string(seen),
                               .confirmed_at = 0});
    };
    open("ana-old", ana, 1500, 9000);
    open("ana-new", ana, 3000, 9000);
    // Has the latest use of Ana's first three sessions but expired at 2000, before the 2500 the
    // listing asks about, so it may not appear in first place or anywhere else.
    open("ana-gone", ana, 4000, 2000);
    open("bia-1", bia, 2000, 9000);

    auto hashes = [this](std::int64_t user) {
        std::vector<std::string> found;
        for (const auto& session : store_.live_sessions_of(user, 2500)) found.push_back(session.token_hash);
        return found;
    };
    EXPECT_EQ(hashes(ana), (std::vector<std::string>{"ana-new", "ana-old"})) << "live ones, latest use first";
    EXPECT_EQ(store_.live_sessions_of(ana, 2500).front().device, "Navegador 3000");

    // The owner is part of the match: a wrong owner gets the same false as a session that does not
    // exist.
    EXPECT_FALSE(store_.delete_session(ana, "bia-1")) << "another person's session is not ended";
    EXPECT_TRUE(store_.find_live_session("bia-1", 2500));
    EXPECT_TRUE(store_.delete_session(ana, "ana-old"));
    EXPECT_FALSE(store_.delete_session(ana, "ana-old"));

    open("ana-third", ana, 3500, 9000);
    // Expired rows stay stored until something deletes them, so ana-gone is returned here although
    // the listing above left it out.
    EXPECT_EQ(store_.delete_other_sessions(ana, "ana-new").size(), 2u) << "the third and the expired one";
    EXPECT_EQ(hashes(ana), std::vector<std::string>{"ana-new"});
    EXPECT_EQ(hashes(bia), std::vector<std::string>{"bia-1"});

    EXPECT_EQ(store_.find_live_session("ana-new", 2500)->confirmed_at, 0);
    // Sets the time on the named session alone; until then confirmed_at is 0.
    store_.confirm_session("ana-new", 2600);
    EXPECT_EQ(store_.find_live_session("ana-new", 2700)->confirmed_at, 2600);
    EXPECT_EQ(store_.find_live_session("bia-1", 2700)->confirmed_at, 0);
}

}  // namespace
}  // namespace korvel::accounts
