// Recovery codes of the second factor, an administrator taking a lost factor off, the cap on a person's
// sessions and the policy the web UI's page is served with, against the real service.
#include <gtest/gtest.h>

#include "modules/accounts/totp.h"
#include "support/demo_service.h"
#include "support/temp_dir.h"
#include "util/clock.h"

namespace korvel::testing {
namespace {

using nlohmann::json;

// Tests run against a real DemoService that each one starts for itself, so nothing carries over
// between them. The helpers follow the two halves of signing in: the password gives a short-lived
// temp token, and that token with an app code or a recovery code gives a session. Enrolment must
// come first, because its last step is what hands out the recovery codes. From there the tests
// spend codes, exhaust guesses, reset the factor as an administrator, overfill the session cap and
// read the headers of served pages.
const std::string kAccountsAdmin = "admin@demo.korvel.test";
// Camila plays two parts: a signed-in person whose reset request must get 403, and a bystander
// whose session must survive when Bruno goes over his own cap.
const std::string kNotAnAdmin = "camila.ferreira@demo.korvel.test";
// Completed with a person's id and "/2fa/reset". It is a string_view, so the tests copy it into a
// std::string before joining the parts.
constexpr std::string_view kResetPrefix = "/api/membership/admin/users/";

// Computes the code an authenticator app would show. The clock is in milliseconds and is divided
// down to seconds before the step number is taken; steps_from_now moves that number, so 1 gives
// the code of the following step. The decoded secret is dereferenced unchecked, so it must be
// valid base32.
std::string app_code(const std::string& secret, int steps_from_now = 0) {
    return accounts::totp_code(*accounts::base32_decode(secret),
                               accounts::totp_step(now_ms() / 1000) + steps_from_now);
}

// Turns Bruno's second factor on through the API; answers the recovery codes it hands out.
std::vector<std::string> bruno_enrolled(DemoService& service) {
    // The order matters: setup is refused until the session has given its password again, and
    // verify needs the secret that setup returns.
    service.ok(kBruno, "POST", "/api/membership/auth/confirm", {{"password", service.password()}});
    const auto secret = service.ok(kBruno, "POST", "/api/membership/auth/2fa/setup", json::object())
                            .at("secret")
                            .get<std::string>();
    // Proving one current code is what switches the factor on, and this answer is where the helper
    // gets the recovery codes.
    const auto enabled =
        service.ok(kBruno, "POST", "/api/membership/auth/2fa/verify", {{"token", app_code(secret)}});
    return enabled.at("recovery_codes").get<std::vector<std::string>>();
}

std::string temp_token_of(const DemoService& service) {
    auto first =
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}});
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void. On a
    // failed login the helper therefore goes on and may answer an empty token.
    EXPECT_EQ(first.json().value("requires_2fa", false), true) << first.body;
    return first.json().value("temp_token", "");
}

// Second half of a sign-in, with recovery_code in the place where an app code would be sent as
// token. The result is returned unchecked because callers expect 200, 400, 401 or 429.
HttpResult with_recovery_code(const DemoService& service, const std::string& temp_token,
                              const std::string& code) {
    return service.post("/api/membership/auth/2fa/login",
                        {{"temp_token", temp_token}, {"recovery_code", code}});
}

TEST(RecoveryCodes, EachSignsInOnceInsteadOfTheAppAndTheOwnerIsTold) {
    DemoService service;
    const auto codes = bruno_enrolled(service);
    ASSERT_EQ(codes.size(), 10u);
    // Counted after enrolment, so the notice looked for below is one that arrives after the
    // recovery code was used.
    const auto mails = service.messages_to(kBruno).size();

    auto signed_in = with_recovery_code(service, temp_token_of(service), codes[3]);
    ASSERT_EQ(signed_in.status, 200) << signed_in.body;
    const auto session = signed_in.json().at("data").at("access_token").get<std::string>();
    EXPECT_EQ(service.get("/api/korvel/me", session).status, 200);
    const auto notice = service.next_message_to(kBruno, mails).at("text").get<std::string>();
    EXPECT_NE(notice.find("um código de recuperação foi usado para entrar"), std::string::npos) << notice;
    // Ten codes were handed out and one is now spent, so both the mail and the profile must say 9.
    EXPECT_NE(notice.find("restam 9 códigos"), std::string::npos) << notice;
    EXPECT_EQ(service.get("/api/membership/auth/me", session)
                  .json()
                  .at("data")
                  .at("user")
                  .at("recovery_codes_left"),
              9);

    // The same code with a new temp token: only the code can be the cause of the refusal, not a
    // used-up token.
    auto again = with_recovery_code(service, temp_token_of(service), codes[3]);
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.json().at("error"), "Código de recuperação inválido ou já usado.");
    // Input that cannot be a code, being too long or nothing but a separator, is answered 400,
    // unlike the 401 for a well-formed code that is spent.
    EXPECT_EQ(with_recovery_code(service, temp_token_of(service), std::string(40, 'a')).status, 400);
    EXPECT_EQ(with_recovery_code(service, temp_token_of(service), " - ").status, 400);
    // codes[4] has not been used, so this 401 comes from the temp token alone.
    EXPECT_EQ(with_recovery_code(service, "não-é-um-token", codes[4]).status, 401);

    // Turning the factor off takes the codes with it.
    service.ok(kBruno, "POST", "/api/membership/auth/2fa/disable", {{"password", service.password()}});
    EXPECT_EQ(service.get("/api/membership/auth/me", session)
                  .json()
                  .at("data")
                  .at("user")
                  .at("recovery_codes_left"),
              0);
}

// Recovery codes draw on the same limit as the app's codes.
TEST(RecoveryCodes, GuessesAreLimitedLikeAppCodes) {
    DemoService service;
    const auto codes = bruno_enrolled(service);
    int refused = 0;
    std::string temp_token;
    // Stops at the first 429, so refused ends as 1 if the limit is met within twelve guesses and
    // as 0 if it is not.
    for (int guess = 0; guess < 12 && refused == 0; ++guess) {
        if (guess % 4 == 0) temp_token = temp_token_of(service);  // a token dies after a few wrong codes
        // Adding 10000 and dropping the first digit pads the number to four places: guess 7 gives
        // 10007 and then "errad-0007". Each guess is thus a different code of the same length.
        auto answer =
            with_recovery_code(service, temp_token, "errad-" + std::to_string(10000 + guess).substr(1));
        if (answer.status == 429) ++refused;
    }
    EXPECT_EQ(refused, 1) << "guessing is held back";
    // codes[0] is unused and the temp token is new, so nothing but the limit can refuse it. The
    // password step itself must still answer, or there would be no token to send.
    EXPECT_EQ(with_recovery_code(service, temp_token_of(service), codes[0]).status, 429)
        << "even a right code waits once the limit is reached";
}

TEST(AdminReset, AnAccountsAdministratorTakesTheFactorOffEndsTheSessionsAndTheOwnerIsTold) {
    DemoService service;
    bruno_enrolled(service);
    const auto bruno_id = service.id(kBruno);
    const auto waiting = temp_token_of(service);  // a sign-in half-way, waiting for the factor
    // Bruno's own id is in the path, which lets the same address test no session, an ordinary
    // person and Bruno himself.
    const auto path = std::string(kResetPrefix) + bruno_id + "/2fa/reset";

    EXPECT_EQ(service.call("", "POST", path, json::object()).status, 401);
    EXPECT_EQ(service.call(kNotAnAdmin, "POST", path, json::object()).status, 403) << "not an administrator";
    EXPECT_EQ(service.call(kBruno, "POST", path, json::object()).status, 403) << "not even for oneself";
    // No such person is 404; what is no id at all is refused before anyone is looked up.
    for (const auto& [unknown, status] :
         {std::pair{"999999", 404}, std::pair{"abc", 400}, std::pair{"-1", 400}}) {
        EXPECT_EQ(service
                      .call(kAccountsAdmin, "POST", std::string(kResetPrefix) + unknown + "/2fa/reset",
                            json::object())
                      .status,
                  status)
            << unknown;
    }
    // Checked before the real reset, so that the 401 further down can be put down to the reset and
    // not to one of the refused calls.
    EXPECT_EQ(service.get("/api/korvel/me", service.token(kBruno)).status, 200) << "nothing done yet";

    const auto mails = service.messages_to(kBruno).size();
    auto reset = service.call(kAccountsAdmin, "POST", path, json::object());
    ASSERT_EQ(reset.status, 200) << reset.body;
    EXPECT_EQ(service.get("/api/korvel/me", service.token(kBruno)).status, 401) << "Bruno's sessions ended";
    // The temp token was issued before the reset. If it outlived the reset, a sign-in begun under
    // the old factor could still be finished.
    EXPECT_EQ(
        service.post("/api/membership/auth/2fa/login", {{"temp_token", waiting}, {"token", "123456"}}).status,
        401)
        << "and the sign-ins waiting for the factor";
    // The reset removes the factor but leaves the password as it was, so one login is now the
    // whole sign-in.
    auto back =
        service.post("/api/membership/auth/login", {{"username", kBruno}, {"password", service.password()}});
    ASSERT_EQ(back.status, 200);
    EXPECT_FALSE(back.json().contains("requires_2fa")) << "the password alone lets Bruno in";
    const auto notice = service.next_message_to(kBruno, mails).at("text").get<std::string>();
    EXPECT_NE(notice.find("removida pelo administrador Ana Administradora"), std::string::npos) << notice;
    EXPECT_EQ(service.get("/api/korvel/me", service.token(kAccountsAdmin)).status, 200)
        << "the administrator's own stays";
}

TEST(SessionCap, ANewSessionEndsThePersonsOldest) {
    DemoService service({"--max-sessions-per-person", "3"});
    std::vector<std::string> tokens;
    // Four sign-ins against a cap of three: the fourth pushes out tokens[0] and leaves tokens[1]
    // to tokens[3].
    for (int i = 0; i < 4; ++i) tokens.push_back(service.sign_in(kBruno));
    const auto camila = service.sign_in(kNotAnAdmin);
    EXPECT_EQ(service.get("/api/korvel/me", tokens[0]).status, 401) << "the oldest made room";
    for (int i = 1; i < 4; ++i) EXPECT_EQ(service.get("/api/korvel/me", tokens[i]).status, 200) << i;
    EXPECT_EQ(service.get("/api/membership/auth/sessions", tokens[3]).json().at("data").size(), 3u);
    // Camila signed in after Bruno had filled his cap. Her session works and his last three stay,
    // so the cap is counted per person.
    EXPECT_EQ(service.get("/api/korvel/me", camila).status, 200);
}

TEST(WebPage, IsServedWithTheHostsPolicyItsScriptHashAndNoFraming) {
    // Declared before the service, so it is destroyed after it and the folder exists for as long
    // as the service may read from it.
    TempDir web;
    web.write("index.html",
              "<!doctype html><html><head><script>alert(1)</script></head><body></body></html>");
    web.write("assets/app.js", "console.log(1)");
    DemoService service({"--web-root", web.path().string()});
    // "/conversas/42" has no file behind it. It must still answer with the page, and with the same
    // headers, because the web UI handles such paths itself.
    for (const std::string page : {"/", "/conversas/42", "/index.html"}) {
        auto answer = http_request(service.url(), "GET", page);
        ASSERT_EQ(answer.status, 200) << page;
        const auto policy = answer.header("content-security-policy");
        // A hash source in the policy covers the exact text between the script tags, so changing
        // even a space of the inline script in index.html means computing this value again.
        EXPECT_NE(policy.find("script-src 'self' 'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='"),
                  std::string::npos)
            << policy;
        EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
        // The older header that says the same as frame-ancestors 'none', for browsers that do not
        // know the directive.
        EXPECT_EQ(answer.header("x-frame-options"), "DENY") << page;
    }
    EXPECT_EQ(http_request(service.url(), "GET", "/assets/app.js").header("content-security-policy"), "")
        << "a script file needs no policy of its own";
}

}  // namespace
}  // namespace korvel::testing
