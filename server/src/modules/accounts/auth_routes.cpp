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

// Any Authorization header is ignored here: a client may still hold a stale token when it signs in again.
asio::awaitable<http::Response> login(http::RequestContext& context, const SignInBody& credentials,
                                      const SignInServices& services) {
    const auto& username = credentials.username;
    const auto& password = credentials.password;
    const auto account = text::normalize_email(username);
    const auto& address = context.request.peer.address;
    if (!services.throttle.try_attempt(account, address, SignInThrottle::Clock::now())) {
        co_return http::error_response(429, http::texts::kTooManyAttempts);
    }
    auto attempt = [&services, &username, &password] { return services.login.check(username, password); };
    auto checked = co_await services.hashing.try_run(attempt);
    if (!checked) co_return http::error_response(503, http::texts::kServerBusy);
    auto& user = *checked;
    if (!user) co_return http::error_response(401, http::texts::kInvalidCredentials);
    auto finish = [&services, &user] { return finish_sign_in(services, *user); };
    auto answer = co_await context.blocking(finish);
    // Half-way through (a second factor still due) the account's count stays.
    if (!answer.contains("requires_2fa")) {
        services.throttle.succeeded(account, address, SignInThrottle::Clock::now());
    }
    co_return http::json_response(200, answer);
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

nlohmann::json finish_sign_in(const SignInServices& services, const UserProfile& user) {
    if (services.second_factor.enabled(user.id)) {
        return {{"success", true},
                {"requires_2fa", true},
                {"temp_token", services.second_factor.begin_sign_in(user.id)},
                {"message", "Informe o código de 6 dígitos do seu app autenticador."}};
    }
    return session_answer(services.sessions.issue(user.id), user);
}

void add_auth_routes(http::Router& router, const SignInServices& services) {
    router.add({"POST", "/api/membership/auth/login", http::Access::anyone(),
                http::with_body<SignInBody>(
                    [&services](http::RequestContext& context, const SignInBody& credentials) {
                        return login(context, credentials, services);
                    })});
}

}  // namespace korvel::accounts
