#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/pool_handlers.h"
#include "http/router.h"
#include "modules/accounts/account_audit.h"
#include "modules/accounts/account_store.h"
#include "modules/accounts/confirmation.h"
#include "modules/accounts/login.h"
#include "modules/accounts/login_codes.h"
#include "modules/accounts/password_recovery.h"
#include "modules/accounts/second_factor.h"
#include "modules/accounts/session_guard.h"
#include "modules/accounts/sessions.h"
#include "modules/accounts/sign_in_throttle.h"
#include "util/bounded_pool.h"

namespace korvel::accounts {

// The answer to a code or recovery request that names no account.
inline constexpr std::string_view kMissingEmail = "Informe o e-mail da sua conta.";

// What signing in needs: the checks, the attempt limits shared by every way in (password, code, second
// factor, recovery), threads of its own for hashing so a crowd of guesses cannot hold up everyone else's
// requests, and the sessions with their sockets.
struct SignInServices {
    AccountStore& accounts;
    LoginService& login;
    LoginCodes& codes;
    SecondFactor& second_factor;
    PasswordRecovery& recovery;
    SessionService& sessions;
    SessionGuard& guard;
    SignInThrottle& throttle;
    BoundedPool& hashing;
    AccountNotices& notices;
    AccountAudit& audit;
    // Work that must not hold up the answer (messages whose timing would tell whether an account exists).
    BoundedPool& background;
    std::optional<std::string> public_url;
    std::uint16_t port;
};

// The answer of a completed first step: a session, or the request for the second factor. Blocks (storage).
// `device`: the client's User-Agent.
nlohmann::json finish_sign_in(const SignInServices& services, const UserProfile& user,
                              std::string_view device);
// The User-Agent a request came with, "" when none.
std::string_view device_of(const http::Request& request);
// 429 once a signed-in person's checks of a password or code (confirming, second factor on and off) pass
// their sign-in limits; each call counts one.
std::optional<http::Response> refuse_signed_in_attempt(const http::RequestContext& context,
                                                       const SignInServices& services);
// The handler of a signed-in person's password or code check: counted first, then `fn(context, body,
// services)` on the hashing threads.
template <class Body, class Fn>
http::Handler on_signed_in_check(const SignInServices& services, Fn fn) {
    return http::on_bounded_pool_with<Body>(
        services.hashing,
        [&services](const http::RequestContext& context, const Body&) {
            return refuse_signed_in_attempt(context, services);
        },
        [&services, fn = std::move(fn)](const http::RequestContext& context, const Body& body) {
            return fn(context, body, services);
        });
}
// The answer carrying a new session.
nlohmann::json session_answer(const IssuedSession& session, const UserProfile& user);

// POST /api/membership/auth/login
void add_auth_routes(http::Router& router, const SignInServices& services);
// POST /api/membership/auth/request-code, verify-code
void add_code_routes(http::Router& router, const SignInServices& services);
// /api/membership/auth/2fa/{setup,verify,disable,login}, GET /api/membership/auth/me
void add_two_factor_routes(http::Router& router, const SignInServices& services);
// POST /api/membership/auth/forgot-password, the reset page and its form
void add_recovery_routes(http::Router& router, const SignInServices& services);
// POST /api/membership/auth/confirm (the password, or a sign-in code, given again in a session),
// POST /api/membership/auth/logout, the person's own sessions: listed, ended one by one or all but this one
void add_session_routes(http::Router& router, const SignInServices& services);
// POST /api/membership/admin/users/{id}/2fa/reset (administrators of accounts)
void add_admin_routes(http::Router& router, const SignInServices& services);
// GET /api/korvel/me
void add_me_routes(http::Router& router, AccountStore& accounts);

}  // namespace korvel::accounts
