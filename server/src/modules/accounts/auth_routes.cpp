#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/pool_handlers.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/user_json.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

nlohmann::json second_factor_request(const std::string& temp_token) {
    return {{"success", true},
            {"requires_2fa", true},
            {"temp_token", temp_token},
            {"message", "Informe o código de 6 dígitos do seu app autenticador."}};
}

struct SignInBody {
    std::string username;
    std::string password;

    static SignInBody read(http::BodyReader& body, const nlohmann::json&) {
        SignInBody credentials{body.text("username", http::texts::kMissingCredentials),
                               body.text("password", http::texts::kMissingCredentials)};
        if (text::trim(credentials.username).empty())
            body.fail(std::string(http::texts::kMissingCredentials));
        return credentials;
    }
};

// What a password attempt at an account locked by others' guesses may still lead to: its owner, with the
// right password and the second factor, gets through; everyone gets the same second-factor request whether
// the password was right or not, so the lock still hides the password from guessers.
std::optional<nlohmann::json> past_the_lock(const SignInServices& services, const std::string& account,
                                            const std::optional<UserProfile>& user) {
    const auto id = user ? std::optional(user->id) : services.accounts.find_user_id(account);
    if (!id || !services.second_factor.enabled(*id)) return std::nullopt;
    return second_factor_request(user ? services.second_factor.begin_sign_in(*id)
                                      : services.second_factor.begin_decoy_sign_in(*id));
}

// Any Authorization header is ignored here: a client may still hold a stale token when it signs in again.
// The limits are looked at before the password check takes a place in the pool; they leave whether the
// account is locked by others' guesses.
std::optional<http::Response> admit_sign_in(http::RequestContext& context, const SignInBody& credentials,
                                            const SignInServices& services) {
    const auto admission =
        services.throttle.admit(text::normalize_email(credentials.username), context.request.peer.address,
                                SignInThrottle::Clock::now());
    if (admission == SignInThrottle::Admission::refused)
        return http::error_response(429, http::texts::kTooManyAttempts);
    context.found = admission == SignInThrottle::Admission::account_locked;
    return std::nullopt;
}

http::Response login(const http::RequestContext& context, const SignInBody& credentials,
                     const SignInServices& services) {
    const auto account = text::normalize_email(credentials.username);
    const auto& address = context.request.peer.address;
    const bool locked = context.guarded<bool>();
    auto user = services.login.check(credentials.username, credentials.password);
    if (locked) {
        if (auto answer = past_the_lock(services, account, user)) return http::json_response(200, *answer);
        return http::error_response(429, http::texts::kTooManyAttempts);
    }
    if (!user) return http::error_response(401, http::texts::kInvalidCredentials);
    auto answer = finish_sign_in(services, *user, device_of(context.request));
    // Half-way through (a second factor still due) the account's count stays.
    if (!answer.contains("requires_2fa"))
        services.throttle.succeeded(account, address, SignInThrottle::Clock::now());
    return http::json_response(200, answer);
}

}  // namespace

nlohmann::json session_answer(const IssuedSession& session, const UserProfile& user) {
    return {{"success", true},
            {"data",
             {{"access_token", session.token},
              {"token_type", "Bearer"},
              {"expires_in", session.expires_in_seconds},
              {"user", user_summary_json(user)}}}};
}

std::string_view device_of(const http::Request& request) { return request.header("User-Agent").value_or(""); }

nlohmann::json finish_sign_in(const SignInServices& services, const UserProfile& user,
                              std::string_view device) {
    if (services.second_factor.enabled(user.id)) {
        return second_factor_request(services.second_factor.begin_sign_in(user.id));
    }
    return session_answer(services.sessions.issue(user.id, device), user);
}

void add_auth_routes(http::Router& router, const SignInServices& services) {
    router.add({"POST", "/api/membership/auth/login", http::Access::anyone(),
                http::on_bounded_pool_with<SignInBody>(
                    services.hashing,
                    [&services](http::RequestContext& context, const SignInBody& credentials) {
                        return admit_sign_in(context, credentials, services);
                    },
                    [&services](const http::RequestContext& context, const SignInBody& credentials) {
                        return login(context, credentials, services);
                    })});
}

}  // namespace korvel::accounts
