/*
 * Serves the HTTP side of two-step verification: finishing a sign-in with a second proof, setting
 * up and confirming an authenticator, turning it off, and reporting the signed-in account. Each
 * request body is read into a small struct that checks its shape before a handler runs. The
 * handlers then apply their guards, ask the second-factor service to decide, and turn its result
 * into an answer, sending a notice when an account's protection changes. A secret from setup takes
 * effect only after the enable handler has accepted a code for it.
 */
#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/pool_handlers.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/user_json.h"
#include "util/qr_svg.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kSixDigits = "Digite o código de 6 dígitos do app autenticador.";
constexpr std::string_view kWrongAuthenticatorCode = "Código inválido. Tente novamente.";
constexpr std::string_view kRecoveryCodeShape =
    "Digite o código de recuperação como foi entregue (ex.: k7m2q-x9p4d).";
constexpr std::string_view kWrongRecoveryCode = "Código de recuperação inválido ou já usado.";
// A typed recovery code longer than this is no code of ours.
constexpr std::size_t kMaxRecoveryCodeLength = 32;
// Also the answer when the temporary token is missing from the body, or when its user can no
// longer be found.
constexpr std::string_view kChallengeOver = "A verificação expirou. Entre novamente.";
constexpr std::string_view kAlreadyEnabled =
    "A verificação em duas etapas já está ativa. Desative-a antes de gerar um novo segredo.";
// Used both for a wrong code and when there is no pending secret, so the text suggests starting
// again.
constexpr std::string_view kNotPending = "Código inválido. Gere um novo segredo e tente de novo.";
constexpr std::string_view kMissingPassword = "Informe a senha da conta.";
constexpr std::string_view kWrongPassword = "Senha incorreta.";

// Missing and malformed codes get the same message. The length check alone would let "12 456"
// through, so each character must be an ASCII digit too.
std::string six_digits(http::BodyReader& body, std::string_view name) {
    auto code = body.text(name, kSixDigits);
    if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos) {
        body.fail(std::string(kSixDigits));
    }
    return code;
}

// The temporary token with the app's 6 digits (`token`) or, instead, a recovery code (`recovery_code`).
struct SecondStepBody {
    std::string temp_token;
    std::string code;
    Proof proof = Proof::authenticator;

    // A recovery code takes precedence: when one is present, `token` is not looked at. Otherwise
    // `token` is required and must be 6 digits.
    static SecondStepBody read(http::BodyReader& body, const nlohmann::json&) {
        auto temp_token = body.text("temp_token", kChallengeOver);
        if (auto recovery = body.optional_text("recovery_code")) {
            // The length is tested first, so overlong text is never normalized. An empty
            // normalized form means that the text does not have the shape of a recovery code.
            if (recovery->size() > kMaxRecoveryCodeLength || normalized_recovery_code(*recovery).empty()) {
                body.fail(std::string(kRecoveryCodeShape));
            }
            // The code is passed on as typed; the normalized form serves only for the check above.
            return {std::move(temp_token), std::move(*recovery), Proof::recovery_code};
        }
        return {std::move(temp_token), six_digits(body, "token"), Proof::authenticator};
    }
};

struct CodeBody {
    std::string code;
    // The member is called `token` in the request, as in the second sign-in step.
    static CodeBody read(http::BodyReader& body, const nlohmann::json&) {
        return {six_digits(body, "token")};
    }
};

// Turning verification off asks for the password again, so an open session alone is not enough.
struct PasswordBody {
    std::string password;
    static PasswordBody read(http::BodyReader& body, const nlohmann::json&) {
        return {body.text("password", kMissingPassword)};
    }
};

// Completes a sign-in that has passed its first step. The order matters: find the challenge and
// its user, count the attempt, check the code, and only then issue a session.
http::Response second_step(const http::RequestContext& context, const SecondStepBody& body,
                           const SignInServices& services) {
    auto challenge = services.second_factor.challenged(body.temp_token);
    auto user = challenge ? services.accounts.find_user(challenge->user_id) : std::nullopt;
    // An unknown token and a user who is gone get the same answer, so the caller cannot tell them
    // apart.
    if (!user) return http::error_response(401, kChallengeOver);
    const auto& address = context.request.peer.address;
    // Codes are counted per account apart from passwords: only who knows the password reaches them, so a
    // guesser without it (holding a decoy) cannot lock the owner's second step.
    const auto now = SignInThrottle::Clock::now();
    // A decoy is counted by address only. A real challenge is also counted under "2fa:" plus the
    // email, a key of its own beside the plain email.
    const bool admitted = challenge->decoy
                              ? services.throttle.try_address(address, now)
                              : services.throttle.try_attempt("2fa:" + user->email, address, now);
    // Refusing here, before finish_sign_in, means a throttled request never gets its code checked,
    // even if the code is right.
    if (!admitted) return http::error_response(429, http::texts::kTooManyAttempts);
    auto step = services.second_factor.finish_sign_in(body.temp_token, body.code, body.proof);
    if (!step) {
        return http::error_response(
            401, body.proof == Proof::recovery_code ? kWrongRecoveryCode : kWrongAuthenticatorCode);
    }
    // The count is set when a recovery code was used. The owner is then told how many remain, with
    // the singular ending for exactly 1; 0 takes the plural.
    if (step->recovery_codes_left) {
        const auto left = *step->recovery_codes_left;
        services.notices.changed(
            *user, "um código de recuperação foi usado para entrar sem o app autenticador (restam " +
                       std::to_string(left) + (left == 1 ? " código)" : " códigos)"));
    }
    const auto session = services.sessions.issue(user->id, device_of(context.request));
    services.throttle.succeeded(user->email, address, SignInThrottle::Clock::now());
    return http::json_response(200, session_answer(session, *user));
}

// Starts the setup and returns the new secret in three forms: as text to type in, as a QR image
// and as the address inside that image. Nothing is switched on yet; enable() does that once the
// app has produced a code.
http::Response setup(const http::RequestContext& context, const SignInServices& services) {
    // `unconfirmed` returns a finished answer when the request must stop, and that answer is sent
    // as it is.
    if (auto refused = unconfirmed(context)) return std::move(*refused);
    const auto id = context.user->id;
    auto user = services.accounts.find_user(id);
    auto pending = user ? services.second_factor.setup(id, user->email) : std::nullopt;
    if (!pending) return http::error_response(409, kAlreadyEnabled);
    return http::json_response(200, {{"success", true},
                                     {"secret", pending->secret},
                                     {"qr_code", qr_svg_data_url(pending->otpauth_url)},
                                     {"otpauth_url", pending->otpauth_url}});
}

http::Response enable(const http::RequestContext& context, const CodeBody& body,
                      const SignInServices& services) {
    if (auto refused = unconfirmed(context)) return std::move(*refused);
    // This guard comes before the code is checked, so a refused request cannot try out a code.
    if (auto refused = refuse_signed_in_attempt(context, services)) return std::move(*refused);
    const auto id = context.user->id;
    auto user = services.accounts.find_user(id);
    // Success is shown by the list of recovery codes. No list means that verification was not
    // turned on, and no notice goes out.
    auto recovery_codes = user ? services.second_factor.enable(id, body.code) : std::nullopt;
    if (!recovery_codes) return http::error_response(400, kNotPending);
    services.notices.changed(*user, "a verificação em duas etapas foi ativada");
    // Shown once: only their hashes are kept.
    return http::json_response(
        200,
        {{"success", true}, {"message", "2FA ativado com sucesso."}, {"recovery_codes", *recovery_codes}});
}

// Checks the password through the login service under the stored email, not one sent by the
// client, then turns verification off and tells the owner.
http::Response disable(const http::RequestContext& context, const PasswordBody& body,
                       const SignInServices& services) {
    const auto id = context.user->id;
    auto user = services.accounts.find_user(id);
    // The user test must come first because the password check reads user->email. Either failure
    // gives the same 403.
    if (!user || !services.login.check(user->email, body.password))
        return http::error_response(403, kWrongPassword);
    services.second_factor.disable(id);
    services.notices.changed(*user, "a verificação em duas etapas foi desativada");
    return http::json_response(200, {{"success", true}, {"message", "2FA desativado."}});
}

http::Response account(const http::RequestContext& context, const SignInServices& services) {
    const auto id = context.user->id;
    auto user = services.accounts.find_user(id);
    // A session can outlast its user's record; the client is then told that the session has
    // expired.
    if (!user) return http::error_response(401, http::texts::kSessionExpired);
    // Starts from the short id, name and email form and adds the two members about verification.
    auto json = user_summary_json(*user);
    json["two_factor_enabled"] = services.second_factor.enabled(id);
    json["recovery_codes_left"] = services.second_factor.recovery_codes_left(id);
    return http::json_response(200, {{"success", true}, {"data", {{"user", json}}}});
}

}  // namespace

// The handlers hold `services` by reference, so it must outlive the router and any request still
// running.
void add_two_factor_routes(http::Router& router, const SignInServices& services) {
    // Open to anyone because no session exists yet at this point; the temporary token in the body
    // stands for the finished first step.
    router.add({"POST", "/api/membership/auth/2fa/login", http::Access::anyone(),
                http::on_pool_with<SecondStepBody>(
                    [&services](http::RequestContext& context, const SecondStepBody& body) {
                        return second_step(context, body, services);
                    })});
    router.add(
        {"POST", "/api/membership/auth/2fa/setup", http::Access::signed_in(),
         http::on_pool([&services](http::RequestContext& context) { return setup(context, services); })});
    router.add(
        {"POST", "/api/membership/auth/2fa/verify", http::Access::signed_in(),
         http::on_pool_with<CodeBody>([&services](http::RequestContext& context, const CodeBody& body) {
             return enable(context, body, services);
         })});
    // `disable` is handed over as a function and wrapped by on_signed_in_check, unlike the other
    // routes, which use a lambda.
    router.add({"POST", "/api/membership/auth/2fa/disable", http::Access::signed_in(),
                on_signed_in_check<PasswordBody>(services, disable)});
    router.add(
        {"GET", "/api/membership/auth/me", http::Access::signed_in(),
         http::on_pool([&services](http::RequestContext& context) { return account(context, services); })});
}

}  // namespace korvel::accounts
