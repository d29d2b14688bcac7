/*
 * Serves password recovery over HTTP: asking for a link, showing the page it opens, and taking the
 * new password. Asking is counted per account and then left to a background thread, so the answer
 * does not depend on the account. The page's form posts to the path it was loaded from; that
 * request is counted per client address before the password is hashed on the hashing threads. A
 * completed reset also ends the account's open sockets.
 */
#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/own_address.h"
#include "http/pool_handlers.h"
#include "modules/accounts/passwords.h"
#include "modules/accounts/reset_page.h"
#include "modules/accounts/routes.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

// Conditional on purpose of its wording: it is sent whether or not the account exists.
constexpr std::string_view kNeutralAnswer =
    "Se o e-mail existir, você receberá instruções para redefinir sua senha.";
constexpr std::string_view kLinkUnusable =
    "Este link de redefinição é inválido, já foi usado ou expirou. Peça um novo em \"Esqueci a senha\".";
constexpr std::string_view kPasswordReset = "Senha redefinida. Entre novamente com a nova senha.";

struct ForgotBody {
    std::string email;

    static ForgotBody read(http::BodyReader& body, const nlohmann::json&) {
        ForgotBody request{body.text("email", kMissingEmail)};
        // Text made only of blanks counts as missing.
        if (text::trim(request.email).empty()) body.fail(std::string(kMissingEmail));
        return request;
    }
};

struct ResetBody {
    std::string token;
    std::string password;
    std::string confirmation;
    PasswordRecovery::Removals removals;

    static ResetBody read(http::BodyReader& body, const nlohmann::json&) {
        auto token = body.text("token", kLinkUnusable);
        auto password = body.text("password", "Informe a nova senha.");
        auto confirmation = body.text("confirmation", "Repita a nova senha.");
        // Checked while the body is read, ahead of `reset`, because taking the token uses the link
        // up.
        if (auto problem = new_password_problem(password, confirmation)) body.fail(std::string(*problem));
        // Filled by position: the order has to follow the fields of `Removals`, second factor
        // first, then phone.
        PasswordRecovery::Removals removals{body.optional_flag("remove_second_factor"),
                                            body.optional_flag("remove_phone")};
        return {std::move(token), std::move(password), std::move(confirmation), removals};
    }
};

http::Response forgot(const http::RequestContext& context, const ForgotBody& body,
                      const SignInServices& services) {
    // Links sent to one account are limited on a count of their own: asking for them must not lock signing
    // in.
    const auto account = "forgot:" + text::normalize_email(body.email);
    if (!services.throttle.try_attempt(account, context.request.peer.address, SignInThrottle::Clock::now())) {
        return http::error_response(429, http::texts::kTooManyAttempts);
    }
    // Answered before the account is even looked up, so how long it takes tells nothing about it.
    auto send = [&recovery = services.recovery, email = body.email,
                 base = http::own_base_url(services.public_url, context.request.local, services.port)] {
        // Runs after the answer may already be out, so the address and base URL are held by value;
        // only the recovery service is a reference and must outlive the queued work.
        recovery.request(email, base);
    };
    // Being refused here depends on the pool alone, since no lookup has happened yet, so a 503
    // tells nothing about the account either.
    if (!services.background.try_post(std::move(send)))
        return http::error_response(503, http::texts::kServerBusy);
    return http::json_response(200, {{"success", true}, {"message", kNeutralAnswer}});
}

// The link names no account before it is checked; guesses are counted per client address.
std::optional<http::Response> admit_reset(const http::RequestContext& context,
                                          const SignInServices& services) {
    const auto& address = context.request.peer.address;
    // Nothing returned means the request may go on; a response returned here is the refusal.
    if (services.throttle.try_attempt("reset:" + address, address, SignInThrottle::Clock::now()))
        return std::nullopt;
    return http::error_response(429, http::texts::kTooManyAttempts);
}

http::Response reset(const ResetBody& body, const SignInServices& services) {
    const auto done = services.recovery.reset(body.token, body.password, body.removals);
    // Unknown, used and expired links share one answer, because `reset` does not tell them apart.
    if (!done) return http::error_response(400, kLinkUnusable);
    // Sockets already open are ended separately, and only once the password has been replaced.
    services.guard.end_sockets_of(*done);
    return http::json_response(200, {{"success", true}, {"message", kPasswordReset}});
}

}  // namespace

// The handlers keep a reference to `services`, which must live as long as the router.
void add_recovery_routes(http::Router& router, const SignInServices& services) {
    router.add(
        {"POST", "/api/membership/auth/forgot-password", http::Access::anyone(),
         http::on_pool_with<ForgotBody>([&services](http::RequestContext& context, const ForgotBody& body) {
             return forgot(context, body, services);
         })});
    // The page is fixed text and touches no storage, so it is answered without a pool thread. The
    // token is in the link's fragment and does not reach this handler.
    router.add({"GET", std::string(kResetPagePath), http::Access::anyone(),
                [](http::RequestContext&) -> boost::asio::awaitable<http::Response> {
                    co_return reset_page_response();
                }});
    // Uses the bounded hashing pool because a reset hashes the new password; the first function
    // decides on admission, the second does the work.
    router.add({"POST", std::string(kResetPagePath), http::Access::anyone(),
                http::on_bounded_pool_with<ResetBody>(
                    services.hashing,
                    [&services](const http::RequestContext& context, const ResetBody&) {
                        return admit_reset(context, services);
                    },
                    [&services](const http::RequestContext&, const ResetBody& body) {
                        return reset(body, services);
                    })});
}

}  // namespace korvel::accounts
