#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/pool_handlers.h"
#include "modules/accounts/routes.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kNoSuchSession = "Sessão não encontrada.";
constexpr std::string_view kPasswordOrCode = "Informe a senha da conta ou o código recebido.";
constexpr std::string_view kNotConfirmed = "Senha ou código incorreto.";

// The password, or for an account that signs in without one a sign-in code sent to its own address.
struct ConfirmBody {
    std::optional<std::string> password;
    std::optional<std::string> code;

    static ConfirmBody read(http::BodyReader& body, const nlohmann::json&) {
        ConfirmBody proof{body.optional_text("password"), body.optional_text("code")};
        if (proof.password.value_or("").empty() && proof.code.value_or("").empty()) {
            body.fail(std::string(kPasswordOrCode));
        }
        return proof;
    }
};

http::Response confirm(const http::RequestContext& context, const ConfirmBody& body,
                       const SignInServices& services) {
    const auto& user = *context.user;
    auto profile = services.accounts.find_user(user.id);
    const bool proven = profile && (!body.password.value_or("").empty()
                                        ? services.login.check(profile->email, *body.password).has_value()
                                        : services.codes.verify(profile->email, *body.code) == user.id);
    if (!proven) return http::error_response(403, kNotConfirmed);
    services.sessions.confirm(user.session);
    return http::json_response(200, {{"success", true}, {"valid_for", kConfirmationWindowMs / 1000}});
}

// Signing out ends the session on the service and closes its sockets; the client forgets its token whatever
// the answer.
http::Response sign_out(const http::RequestContext& context, const SignInServices& services) {
    const auto& user = *context.user;
    services.sessions.end(user.id, user.session);
    services.guard.end_sockets_of_session(user.session);
    return http::json_response(200, {{"success", true}});
}

http::Response list_sessions(const http::RequestContext& context, const SignInServices& services) {
    const auto& user = *context.user;
    auto data = nlohmann::json::array();
    for (const auto& session : services.sessions.list(user.id)) {
        data.push_back({{"id", session.id},
                        {"device", session.device},
                        {"created_at", session.created_at_ms},
                        {"last_seen_at", session.last_seen_at_ms},
                        {"current", session.token_hash == user.session}});
    }
    return http::json_response(200, {{"success", true}, {"data", std::move(data)}});
}

// A session is named by its public id (text, not a number); only the person's own sessions are looked at, so
// another person's session id names nothing here.
http::Response end_session(const http::RequestContext& context, const SignInServices& services) {
    const auto& user = *context.user;
    const auto& id = context.params.at("id");
    for (const auto& session : services.sessions.list(user.id)) {
        if (session.id == id && services.sessions.end(user.id, session.token_hash)) {
            services.guard.end_sockets_of_session(session.token_hash);
            return http::json_response(200, {{"success", true}});
        }
    }
    return http::error_response(404, kNoSuchSession);
}

http::Response end_other_sessions(const http::RequestContext& context, const SignInServices& services) {
    const auto& user = *context.user;
    const auto ended = services.sessions.end_others(user.id, user.session);
    for (const auto& token_hash : ended) services.guard.end_sockets_of_session(token_hash);
    return http::json_response(200, {{"success", true}, {"ended", ended.size()}});
}

}  // namespace

std::optional<http::Response> refuse_signed_in_attempt(const http::RequestContext& context,
                                                       const SignInServices& services) {
    if (services.throttle.try_attempt("#" + std::to_string(context.user->id), context.request.peer.address,
                                      SignInThrottle::Clock::now())) {
        return std::nullopt;
    }
    return http::error_response(429, http::texts::kTooManyAttempts);
}

void add_session_routes(http::Router& router, const SignInServices& services) {
    router.add({"POST", "/api/membership/auth/confirm", http::Access::signed_in(),
                on_signed_in_check<ConfirmBody>(services, confirm)});
    router.add(
        {"POST", "/api/membership/auth/logout", http::Access::signed_in(),
         http::on_pool([&services](http::RequestContext& context) { return sign_out(context, services); })});
    router.add({"GET", "/api/membership/auth/sessions", http::Access::signed_in(),
                http::on_pool([&services](http::RequestContext& context) {
                    return list_sessions(context, services);
                })});
    router.add({"POST", "/api/membership/auth/sessions/end-others", http::Access::signed_in(),
                http::on_pool([&services](http::RequestContext& context) {
                    return end_other_sessions(context, services);
                })});
    router.add({"POST", "/api/membership/auth/sessions/{id}/end", http::Access::signed_in(),
                http::on_pool(
                    [&services](http::RequestContext& context) { return end_session(context, services); })});
}

}  // namespace korvel::accounts
