#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/json_body.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/user_json.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

namespace asio = boost::asio;

nlohmann::json second_factor_request(const std::string& temp_token) {
    return {{"success", true},
            {"requires_2fa", true},
            {"temp_token", temp_token},
            {"message", "Informe o código de 6 dígitos do seu app autenticador."}};
}

struct SignInBody {
    std::string username;
    std::string password;

    static SignInBody read(http::BodyReader& body) {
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
asio::awaitable<http::Response> login(http::RequestContext& context, const SignInBody& credentials,
                                      const SignInServices& services) {
    const auto& username = credentials.username;
    const auto& password = credentials.password;
    const auto account = text::normalize_email(username);
    const auto& address = context.request.peer.address;
    const auto admission = services.throttle.admit(account, address, SignInThrottle::Clock::now());
    if (admission == SignInThrottle::Admission::refused) {
        co_return http::error_response(429, http::texts::kTooManyAttempts);
    }
    const bool locked = admission == SignInThrottle::Admission::account_locked;
    const auto device = device_of(context.request);
    // nullopt: refused (401, or 429 when locked).
    auto attempt = [&services, &username, &password, &account, locked,
                    device]() -> std::optional<nlohmann::json> {
        auto user = services.login.check(username, password);
        if (locked) return past_the_lock(services, account, user);
        if (!user) return std::nullopt;
        return finish_sign_in(services, *user, device);
    };
    auto checked = co_await services.hashing.try_run(attempt);
    if (!checked) co_return http::error_response(503, http::texts::kServerBusy);
    auto& answer = *checked;
    if (!answer && locked) co_return http::error_response(429, http::texts::kTooManyAttempts);
    if (!answer) co_return http::error_response(401, http::texts::kInvalidCredentials);
    // Half-way through (a second factor still due) the account's count stays.
    if (!answer->contains("requires_2fa")) {
        services.throttle.succeeded(account, address, SignInThrottle::Clock::now());
    }
    co_return http::json_response(200, *answer);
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
                http::with_body<SignInBody>(
                    [&services](http::RequestContext& context, const SignInBody& credentials) {
                        return login(context, credentials, services);
                    })});
}

}  // namespace korvel::accounts
