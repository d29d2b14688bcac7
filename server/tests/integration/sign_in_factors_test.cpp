// The ways in besides the password: one-time codes, the second factor and password recovery, against the real
// service, with the messages it sends read from its outbox folder.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "modules/accounts/totp.h"
#include "support/demo_service.h"
#include "support/eventually.h"
#include "util/clock.h"

namespace korvel::testing {
namespace {

using nlohmann::json;

// The last four digits, 1005, are the part that the masked sms and whatsapp options leave visible.
const std::string kBrunoPhone = "+55 11 99810-1005";
const std::string kCamila = "camila.ferreira@demo.korvel.test";
const std::string kCamilaPhone = "+55 11 99810-1006";
const std::string kUnknown = "ninguem.aqui@demo.korvel.test";

// An empty channel is left out of the body instead of being sent as an empty string. Without a
// channel the request asks which ones the account has; with "sms", for example, it asks for a code
// to be sent there.
json code_request(const std::string& identifier, const std::string& channel = {}) {
    json body = {{"identifier", identifier}};
    if (!channel.empty()) body["channel"] = channel;
    return body;
}

// Each inner pair starts with a string, so the JSON library builds an object from the list, not an
// array. Right, wrong, replayed and expired codes all go out in this shape, so only the address
// and the code differ between attempts.
json code_attempt(const std::string& email, const std::string& code) {
    return {{"email", email}, {"code", code}, {"remember_me", true}};
}

// The JSON library keeps object members sorted by name, so two of these lists are equal whenever
// the objects have the same keys, whatever order the service wrote them in. The values are
// ignored.
std::vector<std::string> keys_of(const json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// A code this far from now (in 30-second steps), for the secret the service handed out.
std::string totp_at(const std::string& secret, int steps_from_now) {
    // The result is dereferenced below, so the secret must be valid base32. The clock gives
    // milliseconds and the step is worked out from seconds, hence the division by 1000. The offset
    // counts whole steps: -1 gives the code of the step before the current one.
    const auto bytes = accounts::base32_decode(secret);
    return accounts::totp_code(*bytes, accounts::totp_step(now_ms() / 1000) + steps_from_now);
}

// Codes one step apart are only meaningful well inside a step; a test that started late in one waits for
// the next.
void wait_for_fresh_step() {
    // The remainder is how many seconds of the current step have passed. With 30-second steps, 25
    // seconds in means a sleep of 5, which ends just inside the next step. At 22 or less it
    // returns at once, leaving about seven seconds for the requests that follow.
    const auto into_step = (now_ms() / 1000) % accounts::kTotpStepSeconds;
    if (into_step > 22)
        std::this_thread::sleep_for(std::chrono::seconds(accounts::kTotpStepSeconds - into_step));
}

TEST(CodeSignIn, AChosenChannelGetsASingleUseCodeThatOpensASession) {
    // This test asks four times for the same account. With the default interval the second request
    // would be answered 429, so the wait is set to zero.
    DemoService service({"--code-resend-interval", "0"});
    // The address is sent with spaces around it and capital letters, and the answer must carry the
    // plain form, kBruno.
    auto choice =
        service.post("/api/membership/auth/request-code", code_request("  Bruno.Costa@demo.korvel.test "));
    ASSERT_EQ(choice.status, 200) << choice.body;
    EXPECT_EQ(choice.json().at("needsChannelSelection"), true);
    EXPECT_EQ(choice.json().at("email"), kBruno);
    // The e-mail mask keeps the first and last characters before the @ and puts one bullet for
    // each character between: bruno.costa has 11, so nine are hidden. Both phone channels use the
    // same number and so show the same mask.
    const json expected_options =
        json::array({{{"type", "email"}, {"masked", "b•••••••••a@demo.korvel.test"}},
                     {{"type", "sms"}, {"masked", "•••• •••• 1005"}},
                     {{"type", "whatsapp"}, {"masked", "•••• •••• 1005"}}});
    EXPECT_EQ(choice.json().at("options"), expected_options);
    EXPECT_TRUE(service.messages_to(kBruno).empty()) << "asking for the channels sends nothing";

    auto sent = service.post("/api/membership/auth/request-code", code_request(kBruno, "email"));
    ASSERT_EQ(sent.status, 200);
    EXPECT_EQ(sent.json().at("channel"), "email");
    EXPECT_EQ(sent.json().at("maskedTarget"), "b•••••••••a@demo.korvel.test");
    const auto code = code_in(service.next_message_to(kBruno, 0));
    // A code of another length would be answered 400 for its shape, so the length is settled
    // before the code is used to sign in.
    ASSERT_EQ(code.size(), 9u);

    auto signed_in = service.post("/api/membership/auth/verify-code", code_attempt(kBruno, code));
    ASSERT_EQ(signed_in.status, 200) << signed_in.body;
    const auto token = signed_in.json().at("data").at("access_token").get<std::string>();
    EXPECT_EQ(service.get("/api/korvel/me", token).json().at("email"), kBruno);
    // The same body is sent a second time. It was good enough for a session a moment ago, so the
    // 401 shows that signing in used the code up.
    auto replay = service.post("/api/membership/auth/verify-code", code_attempt(kBruno, code));
    EXPECT_EQ(replay.status, 401);
    EXPECT_FALSE(replay.json().at("error").get<std::string>().empty());

    // The phone's messages so far: the code sent to it is the one after them, which may still be on its way.
    std::size_t seen = 0;
    for (const std::string channel : {"sms", "whatsapp"}) {
        ASSERT_EQ(service.post("/api/membership/auth/request-code", code_request(kBruno, channel)).status,
                  200);
        // The second argument is the position of the message among those sent to that number. Both
        // channels reach the same phone and share one count, so the sms is 0 and the whatsapp
        // message is 1.
        const auto message = service.next_message_to(kBrunoPhone, seen++);
        EXPECT_EQ(message.at("channel"), channel);
        EXPECT_EQ(code_in(message).size(), 9u);
    }
}

TEST(CodeSignIn, AnAccountWithoutAPhoneIsOfferedOnlyItsEmail) {
    DemoService service({"--code-resend-interval", "0"});
    // A profile saved without a phone has none (removing it needs the password given again).
    service.ok(kCamila, "POST", "/api/membership/auth/confirm", {{"password", service.password()}});
    service.ok(kCamila, "POST", "/api/korvel/me", {{"firstName", "Camila"}, {"lastName", "Ferreira"}});
    // The owner is told of the removal at both addresses; the code below is the next e-mail.
    service.next_message_to(kCamila, 0);
    service.next_message_to(kCamilaPhone, 0);

    auto sent = service.post("/api/membership/auth/request-code", code_request(kCamila));
    ASSERT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(sent.json().at("needsChannelSelection"), false) << "one channel needs no choice";
    EXPECT_EQ(sent.json().at("channel"), "email");
    EXPECT_EQ(sent.json().at("maskedTarget"), "c•••••••••••••a@demo.korvel.test");
    EXPECT_EQ(code_in(service.next_message_to(kCamila, 1)).size(), 9u);

    for (const std::string channel : {"sms", "whatsapp"}) {
        auto refused = service.post("/api/membership/auth/request-code", code_request(kCamila, channel));
        EXPECT_EQ(refused.status, 400) << channel;
        EXPECT_EQ(refused.json().at("error"), "Este canal de envio não está disponível para esta conta.");
    }
    // The two e-mails are the removal notice and the one code, and the single phone message is the
    // other notice. A refused channel must not fall back to sending a code by e-mail.
    EXPECT_EQ(service.messages_to(kCamila).size(), 2u);
    EXPECT_EQ(service.messages_to(kCamilaPhone).size(), 1u) << "no code to a removed phone";
}

TEST(CodeSignIn, ANewCodeReplacesTheOldAndAnExpiredCodeIsRefused) {
    // Both options are needed: no wait between requests, so that the second code can be asked for
    // straight away, and a one-second life, so that a short sleep is enough to outlast it.
    DemoService service({"--code-resend-interval", "0", "--login-code-ttl", "1"});
    ASSERT_EQ(service.post("/api/membership/auth/request-code", code_request(kBruno, "email")).status, 200);
    const auto first = code_in(service.next_message_to(kBruno, 0));
    ASSERT_EQ(service.post("/api/membership/auth/request-code", code_request(kBruno, "email")).status, 200);
    const auto second = code_in(service.next_message_to(kBruno, 1));
    // Codes are drawn anew each time. If both happened to be equal, trying the first would sign in
    // with the second, so the test cannot go on in that case.
    ASSERT_NE(first, second);
    EXPECT_EQ(service.post("/api/membership/auth/verify-code", code_attempt(kBruno, first)).status, 401);

    // The sleep starts after the second code has been read from the outbox, so by its end the code
    // is at least 1.1 seconds old, past its life of one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(service.post("/api/membership/auth/verify-code", code_attempt(kBruno, second)).status, 401)
        << "expired";
}

TEST(CodeSignIn, RequestsWithinAMinuteAreRefusedForKnownAndUnknownAddressesAlike) {
    // Runs with the default resend interval, since that is what is being tested. The other tests
    // that ask more than once for the same address set it to zero.
    DemoService service;
    // The first request for kUnknown is answered 200 right after kBruno was refused, so the
    // interval is counted for each address separately. It also holds where there is no account
    // behind the address.
    for (const auto& address : {kBruno, kUnknown}) {
        auto first = service.post("/api/membership/auth/request-code", code_request(address, "email"));
        EXPECT_EQ(first.status, 200) << address;
        auto again = service.post("/api/membership/auth/request-code", code_request(address, "email"));
        EXPECT_EQ(again.status, 429) << address;
        EXPECT_TRUE(again.json().at("error").get<std::string>().starts_with("Aguarde ")) << again.body;
    }
}

TEST(CodeSignIn, AnUnknownAddressIsAnsweredLikeAnAccountAndGetsNothing) {
    DemoService service({"--code-resend-interval", "0"});
    // The empty channel asks for the options and the other two ask for a code. Each request is
    // made for both addresses in turn, so anything that tells them apart shows up as a difference
    // in status, keys or values.
    for (const std::string channel : {"", "email", "sms"}) {
        auto known = service.post("/api/membership/auth/request-code", code_request(kCamila, channel));
        auto unknown = service.post("/api/membership/auth/request-code", code_request(kUnknown, channel));
        ASSERT_EQ(known.status, 200);
        EXPECT_EQ(unknown.status, known.status) << channel;
        EXPECT_EQ(keys_of(unknown.json()), keys_of(known.json())) << channel;
        if (channel.empty()) {
            // Equal sizes keep the index in the loop below within both lists. Only the types are
            // compared there, because the masks are made from details that differ between the two.
            ASSERT_EQ(unknown.json().at("options").size(), known.json().at("options").size());
            for (std::size_t i = 0; i < known.json().at("options").size(); ++i) {
                EXPECT_EQ(unknown.json()["options"][i]["type"], known.json()["options"][i]["type"]);
            }
        } else {
            // Only the address and its mask differ.
            auto known_rest = known.json();
            auto unknown_rest = unknown.json();
            for (auto* rest : {&known_rest, &unknown_rest}) {
                rest->erase("email");
                rest->erase("maskedTarget");
            }
            EXPECT_EQ(unknown_rest, known_rest) << channel;
        }
    }
    auto known = service.post("/api/membership/auth/forgot-password", {{"email", kCamila}});
    auto unknown = service.post("/api/membership/auth/forgot-password", {{"email", kUnknown}});
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(unknown.status, known.status);
    // This answer does not repeat the address, so the two bodies can be compared whole, with
    // nothing taken out first.
    EXPECT_EQ(unknown.body, known.body);
    EXPECT_EQ(known.json().at("message"),
              "Se o e-mail existir, você receberá instruções para redefinir sua senha.");

    // Messages go out through a queue, so an empty outbox for kUnknown could just mean that it was
    // read too early. Waiting for the second e-mail to kCamila, requested before the last request
    // for kUnknown, makes the check below worth more.
    service.next_message_to(kCamila, 1);  // the known address's code e-mail and reset link are out
    EXPECT_TRUE(service.messages_to(kUnknown).empty());
    // The code has the right shape, nine digits, so the answer is the 401 that a wrong code gets
    // on a real account, and not a 400.
    EXPECT_EQ(service.post("/api/membership/auth/verify-code", code_attempt(kUnknown, "123456789")).status,
              401);
}

// Made-up channels would give an unknown address away where accounts have no phone: an address without an
// account is offered a phone as often as the accounts have one, the same way each time it is asked.
TEST(CodeSignIn, AnUnknownAddressIsOfferedAPhoneAsOftenAsTheAccountsAre) {
    DemoService service({"--code-resend-interval", "0"});
    // The addresses differ in length and one is outside the demo domain, so the rule is tried on
    // more than one kind of stranger.
    const std::vector<std::string> strangers{kUnknown, "outra.pessoa@demo.korvel.test", "x@exemplo.com.br"};
    for (const auto& stranger : strangers) {
        auto answer = service.post("/api/membership/auth/request-code", code_request(stranger));
        EXPECT_EQ(answer.json().at("needsChannelSelection"), true) << "every demo account has a phone";
        auto again = service.post("/api/membership/auth/request-code", code_request(stranger));
        EXPECT_EQ(again.json().at("options"), answer.json().at("options")) << "the same each time";
    }

    for (const auto& person : service.ok(kCamila, "GET", "/api/korvel/users")) {
        if (!person.contains("email")) continue;  // the assistant, who has no account
        const auto email = person.at("email").get<std::string>();
        // Each account confirms its own password and then saves a profile without a phone. After
        // the loop the share of accounts with a phone has gone from all to none, and the
        // strangers' answers must follow. The whole name goes into the first name because only the
        // missing phone matters here.
        service.ok(email, "POST", "/api/membership/auth/confirm", {{"password", service.password()}});
        service.ok(email, "POST", "/api/korvel/me", {{"firstName", person.at("name")}});  // no phone
    }
    const auto known = service.post("/api/membership/auth/request-code", code_request(kCamila));
    for (const auto& stranger : strangers) {
        auto answer = service.post("/api/membership/auth/request-code", code_request(stranger));
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(keys_of(answer.json()), keys_of(known.json())) << stranger;
        EXPECT_EQ(answer.json().at("needsChannelSelection"), false) << "no account has a phone now";
        EXPECT_EQ(answer.json().at("channel"), "email");
        auto sms = service.post("/api/membership/auth/request-code", code_request(stranger, "sms"));
        EXPECT_EQ(sms.status, 400) << "refused as for an account without a phone";
    }
}

TEST(CodeSignIn, WrongCodesVoidTheCodeAndThenLockTheAccount) {
    DemoService service({"--code-resend-interval", "0"});
    ASSERT_EQ(service.post("/api/membership/auth/request-code", code_request(kBruno, "email")).status, 200);
    const auto code = code_in(service.next_message_to(kBruno, 0));
    // The wrong code can only be picked once the right one is known: nine zeros, or 000000001 if
    // nine zeros happened to be drawn. Both have nine digits, so they are refused as wrong and not
    // as malformed.
    const auto wrong = code == "000000000" ? "000000001" : "000000000";
    for (int attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_EQ(service.post("/api/membership/auth/verify-code", code_attempt(kBruno, wrong)).status, 401);
    }
    // The right code is sent here on purpose. One more wrong guess would be answered 401 anyway
    // and would say nothing about whether the code had been voided.
    EXPECT_EQ(service.post("/api/membership/auth/verify-code", code_attempt(kBruno, code)).status, 401)
        << "five wrong guesses void the code";

    ASSERT_EQ(service.post("/api/membership/auth/request-code", code_request(kBruno, "email")).status, 200);
    const auto fresh = code_in(service.next_message_to(kBruno, 1));
    int refused = 0;
    // The first half made six failed attempts, five wrong guesses and the voided code, and these
    // six bring them to twelve, past the ten that lock the account. Counting the 429 answers
    // avoids fixing the exact attempt at which the lock begins.
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (service.post("/api/membership/auth/verify-code", code_attempt(kBruno, wrong)).status == 429)
            ++refused;
    }
    EXPECT_GT(refused, 0) << "ten failures in a minute lock the account";
    // The answer must be 429 even for the code that was sent last. A 401 would mean that the code
    // was judged and the lock was not applied.
    EXPECT_EQ(service.post("/api/membership/auth/verify-code", code_attempt(kBruno, fresh)).status, 429);
    auto password =
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}});
    EXPECT_EQ(password.status, 429) << "the password shares the lock";
}

TEST(CodeSignIn, MalformedRequestsAre400WithAText) {
    DemoService service;
    // The identifiers are missing, blank and not a string; the sign-in codes are one digit short
    // and end in a letter. In the first password case both entries match, so the length is at
    // fault; in the second both are long and only the mismatch is.
    const std::vector<std::pair<std::string, json>> cases = {
        {"/api/membership/auth/request-code", json::object()},
        {"/api/membership/auth/request-code", {{"identifier", "   "}}},
        {"/api/membership/auth/request-code", {{"identifier", 7}}},
        {"/api/membership/auth/verify-code", {{"email", kBruno}, {"code", "12345678"}}},
        {"/api/membership/auth/verify-code", {{"email", kBruno}, {"code", "12345678a"}}},
        {"/api/membership/auth/2fa/login", {{"temp_token", "x"}, {"token", "12345"}}},
        {"/api/membership/auth/forgot-password", {{"email", ""}}},
        {"/api/membership/auth/reset-password",
         {{"token", "x"}, {"password", "curta"}, {"confirmation", "curta"}}},
        {"/api/membership/auth/reset-password",
         {{"token", "x"}, {"password", "longa-o-bastante"}, {"confirmation", "outra-longa-demais"}}},
    };
    for (const auto& [path, body] : cases) {
        auto answer = service.post(path, body);
        EXPECT_EQ(answer.status, 400) << path << " " << body.dump();
        // A missing error field reads as an empty text and fails this check like a blank one,
        // where at() would throw and end the test before the remaining cases.
        EXPECT_FALSE(answer.json().value("error", "").empty()) << path;
    }
    // kBruno has an e-mail address and a phone, so the refusal is about the name of the channel
    // and not about what the account lacks.
    EXPECT_EQ(service.post("/api/membership/auth/request-code", code_request(kBruno, "fax")).status, 400);
}

TEST(SecondFactor, SetupConfirmSignInAndDisable) {
    DemoService service;
    auto token = service.sign_in(kBruno);
    ASSERT_EQ(service.post("/api/membership/auth/confirm", {{"password", service.password()}}, token).status,
              200);
    EXPECT_EQ(
        service.get("/api/membership/auth/me", token).json().at("data").at("user").at("two_factor_enabled"),
        false);
    auto setup = service.post("/api/membership/auth/2fa/setup", json::object(), token);
    ASSERT_EQ(setup.status, 200) << setup.body;
    const auto secret = setup.json().at("secret").get<std::string>();
    // Twenty bytes are 160 bits, which base32 writes as 32 characters of five bits each.
    ASSERT_EQ(accounts::base32_decode(secret)->size(), 20u);
    EXPECT_TRUE(setup.json().at("qr_code").get<std::string>().starts_with("data:image/svg+xml;base64,"));
    auto pending =
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}});
    EXPECT_FALSE(pending.json().contains("requires_2fa"))
        << "a pending secret does not guard the account yet";

    // The offsets below are counted from the current step when each code is made. If the step
    // changed before the service checked one, a code made with -1 would already be two steps old.
    wait_for_fresh_step();
    // Three steps back is outside the tolerance. A wrong code is answered 400 here, where the
    // caller is signed in, but 401 at the sign-in step further down.
    EXPECT_EQ(service.post("/api/membership/auth/2fa/verify", {{"token", totp_at(secret, -3)}}, token).status,
              400);
    // Turning the factor on uses the code of the previous step. That leaves the codes for steps 0
    // and 1 unused for the sign-ins below, where a code that has already counted would be refused.
    ASSERT_EQ(service.post("/api/membership/auth/2fa/verify", {{"token", totp_at(secret, -1)}}, token).status,
              200)
        << "the previous step is still accepted";
    EXPECT_EQ(
        service.get("/api/membership/auth/me", token).json().at("data").at("user").at("two_factor_enabled"),
        true);
    EXPECT_EQ(service.post("/api/membership/auth/2fa/setup", json::object(), token).status, 409);

    auto first_step =
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}});
    ASSERT_EQ(first_step.status, 200);
    EXPECT_EQ(first_step.json().at("requires_2fa"), true);
    EXPECT_FALSE(first_step.json().contains("data")) << "no session before the second factor";
    const auto temp_token = first_step.json().at("temp_token").get<std::string>();
    // Kept in a variable because the very same code is sent again later to show that it counts
    // once. Making it anew there could give a different code if the step had changed.
    const auto code = totp_at(secret, 0);
    auto second_step = service.post("/api/membership/auth/2fa/login",
                                    {{"temp_token", temp_token}, {"token", code}, {"remember_me", true}});
    ASSERT_EQ(second_step.status, 200) << second_step.body;
    const auto session = second_step.json().at("data").at("access_token").get<std::string>();
    EXPECT_EQ(service.get("/api/korvel/me", session).status, 200);
    // The code for step 1 has not been used yet, so the refusal comes from the spent temporary
    // token. The same step is accepted further down, so this attempt must not use the code up.
    EXPECT_EQ(service
                  .post("/api/membership/auth/2fa/login",
                        {{"temp_token", temp_token}, {"token", totp_at(secret, 1)}})
                  .status,
              401)
        << "a temporary token is used once";

    // A code counts once, even with a new temporary token; the next step's code is within tolerance.
    auto by_code = service.post("/api/membership/auth/request-code", code_request(kBruno, "email"));
    ASSERT_EQ(by_code.status, 200);
    // The first e-mail is the notice that the factor was turned on; the code comes after it.
    auto code_step = service.post("/api/membership/auth/verify-code",
                                  code_attempt(kBruno, code_in(service.next_message_to(kBruno, 1))));
    ASSERT_EQ(code_step.status, 200);
    ASSERT_EQ(code_step.json().at("requires_2fa"), true) << "a code sign-in also asks for the second factor";
    const auto code_temp = code_step.json().at("temp_token").get<std::string>();
    // A new temporary token with the old code: now the token is good and the code is what gets
    // refused. The next request succeeds with the same token, so one wrong code does not void it.
    EXPECT_EQ(
        service.post("/api/membership/auth/2fa/login", {{"temp_token", code_temp}, {"token", code}}).status,
        401);
    EXPECT_EQ(service
                  .post("/api/membership/auth/2fa/login",
                        {{"temp_token", code_temp}, {"token", totp_at(secret, 1)}})
                  .status,
              200);

    // The 403 matters to a client that treats 401 as the end of its session. The request after it
    // shows that the session is in fact still open.
    auto refused = service.post("/api/membership/auth/2fa/disable", {{"password", "não é a senha"}}, token);
    EXPECT_EQ(refused.status, 403) << "a wrong password is no reason to sign the caller out";
    EXPECT_EQ(service.get("/api/korvel/me", token).status, 200);
    auto disabled =
        service.post("/api/membership/auth/2fa/disable", {{"password", service.password()}}, token);
    ASSERT_EQ(disabled.status, 200);
    EXPECT_EQ(disabled.json().at("message"), "2FA desativado.");
    EXPECT_FALSE(
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}})
            .json()
            .contains("requires_2fa"));
}

TEST(SecondFactor, WrongCodesVoidTheTemporaryToken) {
    DemoService service;
    auto token = service.sign_in(kCamila);
    ASSERT_EQ(service.post("/api/membership/auth/confirm", {{"password", service.password()}}, token).status,
              200);
    const auto secret = service.post("/api/membership/auth/2fa/setup", json::object(), token)
                            .json()
                            .at("secret")
                            .get<std::string>();
    wait_for_fresh_step();
    ASSERT_EQ(service.post("/api/membership/auth/2fa/verify", {{"token", totp_at(secret, 0)}}, token).status,
              200);
    const auto temp_token =
        service.post("/api/membership/auth/login", {{"username", kCamila}, {"password", service.password()}})
            .json()
            .at("temp_token")
            .get<std::string>();
    // The code for step 0 was used to turn the factor on, so the right code is taken from the next
    // step. With a used code, the last refusal would not show that the token had been voided.
    const auto right = totp_at(secret, 1);
    // Picked like the wrong sign-in code above but with six digits, so that it has the right shape
    // and counts as a wrong guess.
    const auto wrong = right == "000000" ? "000001" : "000000";
    for (int attempt = 0; attempt < 5; ++attempt) {
        EXPECT_EQ(
            service.post("/api/membership/auth/2fa/login", {{"temp_token", temp_token}, {"token", wrong}})
                .status,
            401);
    }
    // The right code comes after five wrong ones. A wrong code is answered 401 too, so the text is
    // also checked: it says that the verification has expired and the person must sign in again.
    auto late =
        service.post("/api/membership/auth/2fa/login", {{"temp_token", temp_token}, {"token", right}});
    EXPECT_EQ(late.status, 401);
    EXPECT_EQ(late.json().at("error"), "A verificação expirou. Entre novamente.");
}

TEST(PasswordRecovery, ALinkSetsTheNewPasswordOnceAndEndsEverySession) {
    DemoService service;
    // This session is opened before the reset and left idle, so that the check after the reset can
    // show that changing the password ended it.
    const auto before = service.sign_in(kBruno);
    ASSERT_EQ(service.post("/api/membership/auth/forgot-password", {{"email", kBruno}}).status, 200);
    const auto mail = service.next_message_to(kBruno, 0);
    EXPECT_EQ(mail.at("channel"), "email");
    const auto link_token = reset_token_in(mail);
    ASSERT_FALSE(link_token.empty());
    // The token stands after the # in the link. Browsers do not send that part to the server, so
    // opening the link does not put the token in the request for the page.
    EXPECT_NE(
        mail.at("text").get<std::string>().find(service.url() + "/api/membership/auth/reset-password#token="),
        std::string::npos);

    auto page = service.get("/api/membership/auth/reset-password");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.header("content-type").starts_with("text/html"));
    EXPECT_NE(page.body.find("Redefinir senha"), std::string::npos);

    const std::string fresh = "uma nova senha comprida";
    const json reset = {{"token", link_token}, {"password", fresh}, {"confirmation", fresh}};
    auto done = service.post("/api/membership/auth/reset-password", reset);
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(service.get("/api/korvel/me", before).status, 401) << "the old session ended";
    // The same body is sent again, token and passwords alike, so the only thing that has changed
    // since the 200 is that the link has been used.
    EXPECT_EQ(service.post("/api/membership/auth/reset-password", reset).status, 400) << "a link works once";
    // Both passwords are tried: the old one must stop working and the new one must sign in. Either
    // check alone would miss a reset that did only half of this.
    EXPECT_EQ(
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}})
            .status,
        401);
    EXPECT_EQ(service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", fresh}}).status,
              200);
}

TEST(PasswordRecovery, AnExpiredLinkIsRefused) {
    DemoService service({"--reset-link-ttl", "1"});
    ASSERT_EQ(service.post("/api/membership/auth/forgot-password", {{"email", kBruno}}).status, 200);
    const auto link_token = reset_token_in(service.next_message_to(kBruno, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const json reset = {
        {"token", link_token}, {"password", "senha nova longa"}, {"confirmation", "senha nova longa"}};
    EXPECT_EQ(service.post("/api/membership/auth/reset-password", reset).status, 400);
    // The old password must still sign in, which shows that the refused reset changed nothing.
    EXPECT_EQ(
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}})
            .status,
        200);
}

TEST(SignInFactors, SignedInRoutesAnswer401WithoutASession) {
    DemoService service;
    // These calls carry a token that names no session, and the GET calls below carry none, so both
    // ways of not being signed in are covered. The body is an empty object: the session has to be
    // refused before the body is looked at.
    for (const auto& path : {"/api/membership/auth/2fa/setup", "/api/membership/auth/2fa/verify",
                             "/api/membership/auth/2fa/disable", "/api/membership/auth/upload-avatar",
                             "/api/korvel/presence", "/api/korvel/me"}) {
        EXPECT_EQ(service.post(path, json::object(), "not-a-session").status, 401) << path;
    }
    for (const auto& path :
         {"/api/membership/auth/me", "/api/korvel/users", "/api/korvel/org", "/api/korvel/users/1"}) {
        EXPECT_EQ(service.get(path).status, 401) << path;
    }
}

TEST(SignInFactors, NoCodeOrTokenReachesTheLog) {
    TempDir dir;
    const auto log = (dir.path() / "server.log").string();
    const auto password = random_password();
    {
        // The server is started directly here because the test picks the log file and the password
        // itself and stops the process before reading the log.
        ServerProcess server({"--listen", "127.0.0.1:0", "--database", (dir.path() / "k.db").string(),
                              "--seed", "demo", "--demo-password", password},
                             log);
        const Headers json_type{{"Content-Type", "application/json"}};
        ASSERT_EQ(http_request(server.base_url(), "POST", "/api/membership/auth/request-code",
                               code_request(kBruno, "email").dump(), json_type)
                      .status,
                  200);
        ASSERT_EQ(http_request(server.base_url(), "POST", "/api/membership/auth/forgot-password",
                               json{{"email", kBruno}}.dump(), json_type)
                      .status,
                  200);
        // The outbox is written by a queue of its own: wait for both before stopping.
        EXPECT_TRUE(eventually([&] {
            // The outbox folder may not exist yet at the first polls. With an error code passed
            // in, the iterator then comes out empty instead of throwing, so the count stays at 0
            // and the polling goes on.
            std::error_code missing;
            int written = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "outbox", missing)) {
                if (entry.path().extension() == ".json") ++written;
            }
            return written == 2;
        }));
        // The log is read only after the server has stopped, so the searches below also cover what
        // it wrote while shutting down.
        server.stop();
    }
    std::ifstream log_file(log);
    const std::string logged{std::istreambuf_iterator<char>(log_file), std::istreambuf_iterator<char>()};
    // This also proves that the log was captured. With an empty file, the searches for secrets
    // below would find nothing and pass without having tested anything.
    EXPECT_NE(logged.find("written to"), std::string::npos) << "the outbox is announced at start";
    std::vector<json> messages;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "outbox")) {
        messages.push_back(json::parse(std::ifstream(entry.path())));
    }
    // Fixing the number at two, one code and one reset link, makes sure that the loop below has
    // something to look for.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) {
        for (const auto& secret : {code_in(message), reset_token_in(message)}) {
            // A message need not hold both kinds of secret. An empty string is found at position 0
            // of any text, so searching for a missing one would fail the test for no reason.
            if (!secret.empty()) {
                EXPECT_EQ(logged.find(secret), std::string::npos);
            }
        }
    }
    // The password was given to the server on its command line, so it is searched for as well as
    // the secrets from the messages.
    EXPECT_EQ(logged.find(password), std::string::npos);
}

}  // namespace
}  // namespace korvel::testing
