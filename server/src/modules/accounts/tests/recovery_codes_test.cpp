// Recovery codes of the second factor, the record of administrators' actions and the cap on sessions: what
// they keep in storage (run on both engines).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

#include "modules/accounts/account_audit.h"
#include "modules/accounts/second_factor.h"
#include "modules/accounts/sql_account_store.h"
#include "modules/accounts/totp.h"
#include "support/new_person.h"
#include "support/test_database.h"
#include "util/clock.h"

namespace korvel::accounts {
namespace {

// Accounts, the factor's store and the audit record work on one database here, so a test can see
// what a change in one leaves behind in the others.
class SignInFactorStoreTest : public ::testing::Test {
  protected:
    std::int64_t person(const std::string& email) {
        return accounts_.create_user(testing::new_person(email));
    }

    // Turns the factor on for the person; answers the recovery codes handed out.
    std::vector<std::string> enrolled(std::int64_t user_id) {
        // Each new secret starts with no step used.
        const auto secret = base32_decode(factor_.setup(user_id, "ana@x.test")->secret);
        // Plays the authenticator app: setup gives the secret as base32 text, which is decoded to
        // bytes and used to compute the code for the current 30-second step. Enabling needs such a
        // code as proof that the app holds the secret.
        auto codes = factor_.enable(user_id, totp_code(*secret, totp_step(now_ms() / 1000)));
        EXPECT_TRUE(codes);
        // EXPECT_TRUE does not leave the helper, so a refused enrolment returns an empty list here
        // instead of reading an empty optional.
        return codes.value_or(std::vector<std::string>{});
    }

    // Each attempt begins a sign-in of its own, so the outcome of an earlier attempt cannot decide
    // the next one.
    std::string challenge(std::int64_t user_id) { return factor_.begin_sign_in(user_id); }

    korvel::testing::TestDatabase db_;
    SqlAccountStore accounts_{*db_};
    SignInFactorStore store_{*db_};
    SecretKeys keys_{SecretKeys::Key{}};
    // Built from store_ and keys_, so it has to be declared after both.
    SecondFactor factor_{store_, keys_, std::chrono::seconds(300)};
};

TEST_F(SignInFactorStoreTest, EnrollingHandsOutDistinctCodesKeptOnlyAsHashes) {
    const auto ana = person("ana@x.test");
    const auto codes = enrolled(ana);
    ASSERT_EQ(codes.size(), SecondFactor::kRecoveryCodes);
    // A set drops duplicates, so equal sizes mean that no code repeats.
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());
    // Two groups of five joined by a dash; the digits 0 and 1 do not occur.
    for (const auto& code : codes) EXPECT_TRUE(std::regex_match(code, std::regex("[a-z2-9]{5}-[a-z2-9]{5}")));
    EXPECT_EQ(store_.recovery_codes_left(ana), 10);
    // Reads the table directly, past the store, and joins every stored hash into one text to
    // search.
    const auto stored = (*db_).read([](storage::Connection& connection) {
        std::string all;
        auto query = connection.prepare("SELECT code_hash FROM recovery_codes");
        while (query.step()) all += query.text_at(0) + " ";
        return all;
    });
    for (const auto& code : codes) {
        EXPECT_EQ(stored.find(code), std::string::npos);
        // Looked for in its normalised form as well, so keeping a code readable without its dash
        // would also fail.
        EXPECT_EQ(stored.find(normalized_recovery_code(code)), std::string::npos);
    }
}

TEST_F(SignInFactorStoreTest, ARecoveryCodeSignsInOnceAsTypedAndOnlyItsOwnersAccount) {
    const auto ana = person("ana@x.test");
    const auto bia = person("bia@x.test");
    const auto codes = enrolled(ana);
    // Bia has the factor on too, so the refusal below comes from whose code it is and not from her
    // lacking a factor.
    enrolled(bia);

    EXPECT_FALSE(factor_.finish_sign_in(challenge(bia), codes[0], Proof::recovery_code))
        << "Ana's code opens nothing of Bia's";
    // The kind of proof decides what the code is checked against. The refusal also leaves the code
    // unspent, since the same one succeeds further down.
    EXPECT_FALSE(factor_.finish_sign_in(challenge(ana), codes[0], Proof::authenticator))
        << "a recovery code is no app code";
    // Typed in capitals, with spaces instead of the dash.
    std::string typed;
    // A code such as abcde-fgh23 becomes ABCDE FGH23; the call below also puts a space at each
    // end.
    for (const char c : codes[0]) typed += c == '-' ? ' ' : static_cast<char>(std::toupper(c));
    auto step = factor_.finish_sign_in(challenge(ana), " " + typed + " ", Proof::recovery_code);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->user_id, ana);
    // Ten were handed out and this sign-in spent one.
    EXPECT_EQ(step->recovery_codes_left, 9);
    EXPECT_FALSE(factor_.finish_sign_in(challenge(ana), codes[0], Proof::recovery_code)) << "used once";
    // The refused second use takes nothing more from Ana, and Bia's ten were not touched by the
    // attempt made with Ana's code.
    EXPECT_EQ(store_.recovery_codes_left(ana), 9);
    EXPECT_EQ(store_.recovery_codes_left(bia), 10);
}

TEST_F(SignInFactorStoreTest, EnrollingAgainReplacesTheCodesAndTurningTheFactorOffRemovesThem) {
    const auto ana = person("ana@x.test");
    const auto first = enrolled(ana);
    factor_.disable(ana);
    // Turning the factor off deletes the codes, so a later enrolment cannot bring the first set
    // back to life.
    EXPECT_EQ(store_.recovery_codes_left(ana), 0);
    EXPECT_FALSE(factor_.finish_sign_in(challenge(ana), first[1], Proof::recovery_code));

    const auto second = enrolled(ana);
    EXPECT_EQ(store_.recovery_codes_left(ana), 10);
    EXPECT_FALSE(factor_.finish_sign_in(challenge(ana), first[2], Proof::recovery_code)) << "old codes void";
    EXPECT_TRUE(factor_.finish_sign_in(challenge(ana), second[2], Proof::recovery_code));
}

TEST_F(SignInFactorStoreTest, AnActionIsRecordedWithItsChangeOrNotAtAll) {
    const auto admin = person("admin@x.test");
    const auto ana = person("ana@x.test");
    AccountAudit audit(*db_);
    enrolled(ana);
    const AuditEntry entry{admin, "admin@x.test", ana, "ana@x.test", "second_factor.reset", 1234};

    EXPECT_THROW(audit.record(entry,
                              [&] {
                                  // The change is made first and the exception comes after it, so
                                  // there is something to undo. The exception must still reach the
                                  // caller of record.
                                  store_.remove_second_factor(ana);
                                  throw std::runtime_error("interrupted");
                              }),
                 std::runtime_error);
    EXPECT_TRUE(audit.about(ana).empty());
    EXPECT_TRUE(factor_.enabled(ana)) << "the change went back with the record";

    // The same entry and change without the interruption: now both are kept.
    audit.record(entry, [&] { store_.remove_second_factor(ana); });
    EXPECT_FALSE(factor_.enabled(ana));
    const auto recorded = audit.about(ana);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].actor_id, admin);
    EXPECT_EQ(recorded[0].actor_email, "admin@x.test");
    EXPECT_EQ(recorded[0].subject_email, "ana@x.test");
    EXPECT_EQ(recorded[0].action, "second_factor.reset");
    EXPECT_EQ(recorded[0].created_at, 1234);
    // The record is looked up by the person acted upon, so the administrator, who is only the
    // actor, has no entries.
    EXPECT_TRUE(audit.about(admin).empty());
}

TEST_F(SignInFactorStoreTest, ANewSessionPastTheCapEndsTheOldest) {
    const auto ana = person("ana@x.test");
    const auto bia = person("bia@x.test");
    auto open = [this](const std::string& hash, std::int64_t user, std::int64_t created) {
        accounts_.create_session({.token_hash = hash,
                                  .user_id = user,
                                  .created_at = created,
                                  .expires_at = created + 100000,
                                  .last_seen_at = created,
                                  .device = {},
                                  .confirmed_at = 0});
    };
    open("ana-1", ana, 1000);
    open("ana-2", ana, 2000);
    open("ana-3", ana, 3000);
    // The oldest session of all, so it would be the first to go if the cap were counted across
    // people.
    open("bia-1", bia, 500);
    // The newest is kept even when an older one has the same instant.
    open("ana-4", ana, 3000);

    EXPECT_TRUE(accounts_.end_oldest_sessions(ana, "ana-4", 4).empty()) << "within the cap";
    // With a cap of two, ana-4 is kept by name and ana-3 takes the other place. The ended ones
    // come back newest first.
    EXPECT_EQ(accounts_.end_oldest_sessions(ana, "ana-4", 2), (std::vector<std::string>{"ana-2", "ana-1"}));
    std::set<std::string> left;
    // Asked at time 0, when none of the sessions has expired, so what is absent was ended and not
    // merely filtered out.
    for (const auto& session : accounts_.live_sessions_of(ana, 0)) left.insert(session.token_hash);
    EXPECT_EQ(left, (std::set<std::string>{"ana-3", "ana-4"}));
    EXPECT_TRUE(accounts_.find_live_session("bia-1", 0)) << "others' sessions untouched";
}

}  // namespace
}  // namespace korvel::accounts
