/*
 * Answers the sign-in request: it checks the input, asks the throttle, has the password checked on
 * the hashing pool and returns the session's token with a short user record. The order matters,
 * because each step is cheaper than the next and can end the request with its own status: 400,
 * 429, 503 or 401. The throttle is told of a success only once the password has proved right.
 */
#include <optional>
#include <string>

#include "api/routes.h"
#include "api/user_json.h"
#include "http/error_texts.h"
#include "util/text.h"

namespace korvel::api {
namespace {

namespace asio = boost::asio;

// A body that is no object, a missing member and one of another type all give nullopt, so the
// caller treats them alike as missing.
std::optional<std::string> string_member(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) return std::nullopt;
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Any Authorization header is ignored here: a client may still hold a stale token when it signs in again.
asio::awaitable<http::Response> login(http::RequestContext& context, const SignInServices& services) {
    auto username = string_member(context.body, "username");
    auto password = string_member(context.body, "password");
    // Only the username is trimmed for this test; a password made of spaces is passed on to the
    // check.
    if (!username || text::trim(*username).empty() || !password || password->empty()) {
        co_return http::error_response(400, http::texts::kMissingCredentials);
    }
    // The throttle counts under the normalised name, while login() gets the username as typed.
    const auto account = text::normalize_email(*username);
    const auto& address = context.request.peer.address;
    if (!services.throttle.try_attempt(account, address, accounts::SignInThrottle::Clock::now())) {
        co_return http::error_response(429, http::texts::kTooManyAttempts);
    }
    // Capturing locals by reference works because they live in the coroutine's frame, which stays
    // alive while co_await waits for the job.
    auto attempt = [&services, &username, &password] { return services.login.login(*username, *password); };
    auto checked = co_await services.hashing.try_run(attempt);
    if (!checked) co_return http::error_response(503, http::texts::kServerBusy);
    // Two optionals are nested: the outer one was empty if the pool did not take the job (503),
    // the inner one is empty if the credentials are wrong (401).
    auto& result = *checked;
    if (!result) co_return http::error_response(401, http::texts::kInvalidCredentials);
    services.throttle.succeeded(account, address, accounts::SignInThrottle::Clock::now());

    co_return http::json_response(200, {{"success", true},
                                        {"data",
                                         {{"access_token", result->session.token},
                                          {"token_type", "Bearer"},
                                          {"expires_in", result->session.expires_in_seconds},
                                          {"user", user_summary_json(result->user)}}}});
}

}  // namespace

// The handler keeps a reference to services, which must therefore outlive the router.
void add_auth_routes(http::Router& router, const SignInServices& services) {
    router.add("POST", "/api/membership/auth/login", http::Access::Public,
               [&services](http::RequestContext& context) { return login(context, services); });
}

}  // namespace korvel::api
