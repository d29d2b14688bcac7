// What a stolen or guessed session can and cannot do to an account: sessions its owner sees and ends, sign-in
// limits that do not lock the owner out, and sign-in factors that change only with the password given again.
#include <gtest/gtest.h>

#include <map>

#include "modules/accounts/totp.h"
#include "support/demo_service.h"
#include "util/clock.h"

namespace korvel::testing {
namespace {

using nlohmann::json;

// Drives sign-in, sessions, factor changes and password recovery over HTTP, playing both the owner
// and an intruder. Addresses on the loopback network stand for different places, and separate
// sign-ins stand for different devices. Many checks come in pairs: the intruder's request is
// refused, then nearly the same request from the owner goes through, which shows what made the
// difference. Notices are found by counting a recipient's messages before an action and reading
// the next one after it, so those counts depend on the order of steps.
const std::string kOwnerPhone = "+55 11 99810-1005";
const std::string kColleague = "camila.ferreira@demo.korvel.test";

// Takes the answer of a completed sign-in. at() throws when a field is missing, so passing a
// refused or half-finished sign-in fails the test here instead of carrying an empty token along.
std::string session_token_of(const HttpResult& sign_in) {
    return sign_in.json().at("data").at("access_token").get<std::string>();
}

// Builds the request by hand because it needs its own User-Agent, the text the service later lists
// as the session's device. An empty string is allowed and still opens a session.
HttpResult bruno_signed_in_from(const DemoService& service, const std::string& user_agent) {
    return http_request(service.url(), "POST", "/api/membership/auth/login",
                        json{{"username", kBruno}, {"password", service.password()}}.dump(),
                        {{"Content-Type", "application/json"}, {"User-Agent", user_agent}});
}

// Lists the sessions of whoever owns the token; the token also decides which entry is marked
// current.
json open_sessions_of(const DemoService& service, const std::string& token) {
    auto answer = service.get("/api/membership/auth/sessions", token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.json().at("data");
}

// The app's code `steps` steps of 30 seconds from now; the service accepts one step either side.
std::string authenticator_code(const std::string& secret, int steps = 0) {
    // The step count is taken from seconds, hence the division of the millisecond clock. The
    // secret must be valid base32, since the decoded value is used without a check.
    return accounts::totp_code(*accounts::base32_decode(secret),
                               accounts::totp_step(now_ms() / 1000) + steps);
}

TEST(Sessions, TheOwnerSeesEachSessionAndEndsOneOrAllOthers) {
    DemoService service;
    const auto laptop =
        session_token_of(bruno_signed_in_from(service, "Mozilla/5.0 (X11; Linux x86_64) Korvel"));
    const auto phone = session_token_of(bruno_signed_in_from(service, "Mozilla/5.0 (Android 14) Chrome/125"));
    // A sign-in that names no device must be listed, and ended by end-others, like the rest.
    const auto tablet = session_token_of(bruno_signed_in_from(service, ""));
    const auto camila = service.sign_in(kColleague);

    auto listed = open_sessions_of(service, laptop);
    ASSERT_EQ(listed.size(), 3u) << "Bruno's three, not Camila's";
    // The three User-Agents differ, so no entry overwrites another when the list is keyed by
    // device.
    std::map<std::string, json> by_device;
    for (const auto& session : listed) by_device[session.at("device")] = session;
    ASSERT_TRUE(by_device.contains("Mozilla/5.0 (X11; Linux x86_64) Korvel"));
    // The list was asked for with the laptop's token, so only that comparison expects true.
    EXPECT_EQ(by_device.at("Mozilla/5.0 (X11; Linux x86_64) Korvel").at("current"), true);
    EXPECT_EQ(by_device.at("Mozilla/5.0 (Android 14) Chrome/125").at("current"), false);
    for (const auto& session : listed) {
        EXPECT_GT(session.at("last_seen_at").get<std::int64_t>(), 0);
        // Entries carry an id for ending a session. Were the token itself shown, anyone who could
        // read the list could act as the other devices.
        EXPECT_EQ(session.dump().find(phone), std::string::npos) << "no token in the list";
    }

    // Another person's session id names nothing for Bruno.
    const auto camila_session = open_sessions_of(service, camila).at(0).at("id").get<std::string>();
    // 404 rather than 403, the same answer as for a session that has already ended, so the reply
    // does not tell that the id exists. The check after it makes sure Camila's session was not
    // ended anyway.
    EXPECT_EQ(service.post("/api/membership/auth/sessions/" + camila_session + "/end", json::object(), laptop)
                  .status,
              404);
    EXPECT_EQ(service.get("/api/korvel/me", camila).status, 200);

    const auto phone_id = by_device.at("Mozilla/5.0 (Android 14) Chrome/125").at("id").get<std::string>();
    EXPECT_EQ(
        service.post("/api/membership/auth/sessions/" + phone_id + "/end", json::object(), laptop).status,
        200);
    // Ending takes effect on the very next request made with that token.
    EXPECT_EQ(service.get("/api/korvel/me", phone).status, 401);
    EXPECT_EQ(
        service.post("/api/membership/auth/sessions/" + phone_id + "/end", json::object(), laptop).status,
        404)
        << "ended once";

    auto others = service.post("/api/membership/auth/sessions/end-others", json::object(), laptop);
    ASSERT_EQ(others.status, 200);
    // The phone is already gone and the laptop is the caller, which leaves only the tablet to end.
    EXPECT_EQ(others.json().at("ended"), 1);
    EXPECT_EQ(service.get("/api/korvel/me", tablet).status, 401);
    EXPECT_EQ(service.get("/api/korvel/me", laptop).status, 200);
    EXPECT_EQ(open_sessions_of(service, laptop).size(), 1u);

    ASSERT_EQ(service.post("/api/membership/auth/logout", json::object(), laptop).status, 200);
    EXPECT_EQ(service.get("/api/korvel/me", laptop).status, 401) << "signed out on the service";
    // The token died with the first logout, so the second is refused as having no session.
    EXPECT_EQ(service.post("/api/membership/auth/logout", json::object(), laptop).status, 401);
    EXPECT_EQ(service.get("/api/korvel/me", camila).status, 200) << "others' sessions untouched";
}

// Failures from a crowd of addresses lock the account for strangers, not for its owner.
TEST(SignInLimits, OthersGuessingDoNotLockTheOwnerOut) {
    DemoService service;
    const auto& url = service.url();
    // The first argument is the address the attempt comes from, which lets one test play both the
    // owner and strangers.
    auto attempt = [&url](const std::string& from, const std::string& password) {
        return post_from(from, url, "/api/membership/auth/login",
                         {{"username", kBruno}, {"password", password}});
    };
    ASSERT_EQ(attempt("127.0.0.1", service.password()).status, 200) << "the owner's usual address";

    int refused = 0;
    for (int guess = 0; guess < 14; ++guess) {
        // Fourteen guesses spread over the addresses ending in 20, 21 and 22, so none of them
        // makes more than five. At least three must get 429, which leaves room for up to eleven
        // that are answered as plain wrong passwords.
        if (attempt("127.0.0." + std::to_string(20 + guess % 3), "chute-" + std::to_string(guess)).status ==
            429)
            ++refused;
    }
    EXPECT_GE(refused, 3) << "guessing is still slowed";
    // This address has made no guess and sends the right password, so the refusal can only come
    // from the limit on the account, not from one on the address.
    EXPECT_EQ(attempt("127.0.0.30", service.password()).status, 429) << "a stranger's address is held back";
    EXPECT_EQ(attempt("127.0.0.1", service.password()).status, 200) << "the owner gets in";

    // Asking for codes guesses nothing: a crowd of requests leaves the password working.
    DemoService fresh({"--code-resend-interval", "0"});
    for (int request = 0; request < 12; ++request) {
        auto sent =
            post_from("127.0.0." + std::to_string(40 + request % 3), fresh.url(),
                      "/api/membership/auth/request-code", {{"identifier", kBruno}, {"channel", "email"}});
        EXPECT_EQ(sent.status, 200) << request;
    }
    // An address not used before on this service, so no earlier sign-in speaks for it. If code
    // requests counted as failures, the account would be locked and this would be 429.
    EXPECT_EQ(post_from("127.0.0.50", fresh.url(), "/api/membership/auth/login",
                        {{"username", kBruno}, {"password", fresh.password()}})
                  .status,
              200);
}

TEST(SignInLimits, ALockedAccountLetsTheRightPasswordAndSecondFactorThroughAndTellsGuessersNothing) {
    DemoService service;
    const auto& url = service.url();
    auto login = [&url](const std::string& from, const std::string& password) {
        return post_from(from, url, "/api/membership/auth/login",
                         {{"username", kBruno}, {"password", password}});
    };
    // Continues from the answer of the first step with its temp_token. at() throws if there is
    // none, so even a wrong password on the locked account has to bring one.
    auto second_step = [&url](const std::string& from, const HttpResult& first, const std::string& code) {
        return post_from(from, url, "/api/membership/auth/2fa/login",
                         {{"temp_token", first.json().at("temp_token")}, {"token", code}});
    };
    const auto token = service.sign_in(kBruno);
    // The second factor has to be on before the guessing starts, because the behaviour tested here
    // is that of a locked account which has one.
    service.ok(kBruno, "POST", "/api/membership/auth/confirm", {{"password", service.password()}});
    const auto secret = service.ok(kBruno, "POST", "/api/membership/auth/2fa/setup", json::object())
                            .at("secret")
                            .get<std::string>();
    service.ok(kBruno, "POST", "/api/membership/auth/2fa/verify", {{"token", authenticator_code(secret)}});

    // The answers are not looked at: these guesses are only there to bring the account to its
    // limit.
    for (int guess = 0; guess < 12; ++guess) login("127.0.0.60", "chute-" + std::to_string(guess));
    // Without this, a guesser could tell a right password from a wrong one by the status, and the
    // lock would give the password away.
    ASSERT_EQ(login("127.0.0.61", "outro-chute").status, 200) << "answered like a right password";
    const auto guessed = login("127.0.0.62", "mais-um-chute");
    const auto owner = login("127.0.0.63", service.password());
    ASSERT_EQ(guessed.status, 200);
    ASSERT_EQ(owner.status, 200);
    // Both answers ask for the second step, so neither the status nor this field separates the
    // guess from the owner's login.
    EXPECT_EQ(guessed.json().at("requires_2fa"), true);
    EXPECT_EQ(owner.json().at("requires_2fa"), true);

    // Even the right code opens nothing after a wrong password; after the right one it does.
    const auto code = authenticator_code(secret, 1);  // the enabling code used up the current step
    // Both second steps send the same code, the wrong-password one first. That attempt must not
    // use the code up, or the owner's would fail after it.
    auto decoy = second_step("127.0.0.62", guessed, code);
    EXPECT_EQ(decoy.status, 401);
    // The message is the one for a wrong code and says nothing of the password having been wrong.
    EXPECT_EQ(decoy.json().at("error"), "Código inválido. Tente novamente.");
    auto through = second_step("127.0.0.63", owner, code);
    ASSERT_EQ(through.status, 200) << through.body;
    EXPECT_EQ(service.get("/api/korvel/me", session_token_of(through)).status, 200);
}

// A stolen token alone must not become a lasting take-over: no second factor, no new phone.
TEST(SignInFactorChanges, NeedThePasswordGivenAgainAndTellTheOwner) {
    DemoService service;
    const auto stolen = service.sign_in(kBruno);
    // Each of these would give the holder of the token a lasting way in or take one from the
    // owner. Leaving phone out counts as a change too, since the profile is saved as a whole.
    const std::vector<std::pair<std::string, json>> take_over = {
        {"/api/membership/auth/2fa/setup", json::object()},
        {"/api/korvel/me", {{"firstName", "Bruno"}, {"lastName", "Costa"}, {"phone", "+55 21 90000-0000"}}},
        {"/api/korvel/me", {{"firstName", "Bruno"}, {"lastName", "Costa"}}},  // removes the phone
    };
    for (const auto& [path, body] : take_over) {
        auto refused = service.post(path, body, stolen);
        EXPECT_EQ(refused.status, 403) << path << " " << body.dump();
        // The code field sets this 403 apart from a plain lack of rights, so a client can tell
        // that it should ask for the password.
        EXPECT_EQ(refused.json().value("code", ""), "confirmation_required");
    }
    // The refusals must also have left the data alone: the phone is still the one Bruno started
    // with.
    EXPECT_EQ(service.get("/api/korvel/me", stolen).json().at("phone"), kOwnerPhone);
    // The last step of enrolment is guarded as well, not just setup.
    EXPECT_EQ(service.post("/api/membership/auth/2fa/verify", {{"token", "123456"}}, stolen).status, 403);
    auto renamed =
        service.post("/api/korvel/me",
                     {{"firstName", "Bruno"}, {"lastName", "Costa Lima"}, {"phone", kOwnerPhone}}, stolen);
    EXPECT_EQ(renamed.status, 200) << "a name change with the same phone needs nothing more";

    // A wrong password and a wrong sign-in code are both 403, while the empty request after them
    // names neither and is 400.
    for (const auto& wrong : {json{{"password", "não é a senha"}}, json{{"code", "123456789"}}}) {
        EXPECT_EQ(service.post("/api/membership/auth/confirm", wrong, stolen).status, 403) << wrong.dump();
    }
    EXPECT_EQ(service.post("/api/membership/auth/confirm", json::object(), stolen).status, 400);
    ASSERT_EQ(service.post("/api/membership/auth/confirm", {{"password", service.password()}}, stolen).status,
              200);
    // A second session of the same person, opened after the first was confirmed. If the
    // confirmation belonged to the account, this one would be let through.
    const auto other = service.sign_in(kBruno);
    EXPECT_EQ(service.post("/api/membership/auth/2fa/setup", json::object(), other).status, 403)
        << "a confirmation holds for its own session only";

    // Counted just before the phone change. The change sends one mail, found at this position, and
    // enabling the second factor sends the next, found at mails_before + 1.
    const auto mails_before = service.messages_to(kBruno).size();
    const std::string new_phone = "+55 21 98888-7777";
    auto moved = service.post("/api/korvel/me",
                              {{"firstName", "Bruno"}, {"lastName", "Costa"}, {"phone", new_phone}}, stolen);
    ASSERT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.json().at("phone"), new_phone);
    const auto notice = service.next_message_to(kBruno, mails_before);
    const auto text = notice.at("text").get<std::string>();
    EXPECT_NE(text.find("o telefone que recebe os códigos de acesso foi alterado"), std::string::npos)
        << text;
    EXPECT_NE(text.find("(UTC)"), std::string::npos) << "says when";
    // Position 0 means the first message this number ever got, so nothing earlier in the test may
    // have sent it one.
    const auto sms = service.next_message_to(kOwnerPhone, 0);
    EXPECT_EQ(sms.at("channel"), "sms") << "the old phone is told too";
    // Only the old number hears of the change. The new one stays silent until the second factor is
    // enabled, which is why position 0 is right for it at the end.
    EXPECT_TRUE(service.messages_to(new_phone).empty());

    const auto secret = service.post("/api/membership/auth/2fa/setup", json::object(), stolen)
                            .json()
                            .at("secret")
                            .get<std::string>();
    ASSERT_EQ(service.post("/api/membership/auth/2fa/verify", {{"token", authenticator_code(secret)}}, stolen)
                  .status,
              200);
    const auto enabled = service.next_message_to(kBruno, mails_before + 1);
    EXPECT_NE(enabled.at("text").get<std::string>().find("a verificação em duas etapas foi ativada"),
              std::string::npos);
    EXPECT_EQ(service.next_message_to(new_phone, 0).at("channel"), "sms");
}

// Whatever a thief set up is listed in the reset e-mail and goes with the new password.
TEST(PasswordRecovery, TheResetMailListsTheFactorsAndTheResetRemovesWhatTheOwnerChooses) {
    DemoService service;
    // The thief is given the password as well as a session, so the confirmation succeeds and both
    // the phone and the authenticator can be replaced.
    const auto thief = service.sign_in(kBruno);
    ASSERT_EQ(service.post("/api/membership/auth/confirm", {{"password", service.password()}}, thief).status,
              200);
    const std::string thief_phone = "+55 21 97777-4321";
    ASSERT_EQ(service
                  .post("/api/korvel/me",
                        {{"firstName", "Bruno"}, {"lastName", "Costa"}, {"phone", thief_phone}}, thief)
                  .status,
              200);
    const auto secret = service.post("/api/membership/auth/2fa/setup", json::object(), thief)
                            .json()
                            .at("secret")
                            .get<std::string>();
    ASSERT_EQ(service.post("/api/membership/auth/2fa/verify", {{"token", authenticator_code(secret)}}, thief)
                  .status,
              200);
    // Taken after the thief's changes and before the request, so the message read next is the one
    // with the reset token.
    const auto mails = service.messages_to(kBruno).size();

    ASSERT_EQ(service.post("/api/membership/auth/forgot-password", {{"email", kBruno}}).status, 200);
    const auto mail = service.next_message_to(kBruno, mails);
    const auto text = mail.at("text").get<std::string>();
    EXPECT_NE(text.find("verificação em duas etapas: ativa"), std::string::npos) << text;
    // The last four digits must appear so the owner can recognise a foreign number, while the full
    // number must not.
    EXPECT_NE(text.find("4321"), std::string::npos) << "the phone, masked";
    EXPECT_EQ(text.find(thief_phone), std::string::npos);

    const std::string fresh = "uma senha nova e longa";
    // The token from the mail is enough, with no session and no second factor: an owner locked out
    // by the thief's authenticator could provide neither. Both removals are asked for explicitly.
    auto done = service.post("/api/membership/auth/reset-password", {{"token", reset_token_in(mail)},
                                                                     {"password", fresh},
                                                                     {"confirmation", fresh},
                                                                     {"remove_second_factor", true},
                                                                     {"remove_phone", true}});
    ASSERT_EQ(done.status, 200) << done.body;
    // The new password alone would leave the thief signed in, so the reset must end open sessions
    // too.
    EXPECT_EQ(service.get("/api/korvel/me", thief).status, 401);
    auto back = service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", fresh}});
    ASSERT_EQ(back.status, 200);
    EXPECT_FALSE(back.json().contains("requires_2fa")) << "the thief's authenticator is gone";
    // The profile leaves the field out altogether when there is no phone, so the check is for
    // absence and not for an empty text.
    EXPECT_FALSE(service.get("/api/korvel/me", session_token_of(back)).json().contains("phone"))
        << "and their phone";
    // Here remove_phone is a text where the call above sends a boolean, and the request is
    // expected to be refused with 400.
    EXPECT_EQ(
        service
            .post("/api/membership/auth/reset-password",
                  {{"token", "x"}, {"password", fresh}, {"confirmation", fresh}, {"remove_phone", "sim"}})
            .status,
        400);
}

}  // namespace
}  // namespace korvel::testing
