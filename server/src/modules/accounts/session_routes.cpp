#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/json_body.h"
#include "modules/accounts/routes.h"

namespace korvel::accounts {
namespace {

namespace asio = boost::asio;

constexpr std::string_view kNoSuchSession = "Sessão não encontrada.";
constexpr std::string_view kPasswordOrCode = "Informe a senha da conta ou o código recebido.";
constexpr std::string_view kNotConfirmed = "Senha ou código incorreto.";

// The password, or for an account that signs in without one a sign-in code sent to its own address.
struct ConfirmBody {
    std::optional<std::string> password;
    std::optional<std::string> code;

    static ConfirmBody read(http::BodyReader& body) {
        ConfirmBody proof{body.optional_text("password"), body.optional_text("code")};
        if (proof.password.value_or("").empty() && proof.code.value_or("").empty()) {
            body.fail(std::string(kPasswordOrCode));
        }
        return proof;
    }
};

asio::awaitable<http::Response> confirm(http::RequestContext& context, const ConfirmBody& body,
                                        const SignInServices& services) {
    const auto& user = *context.user;
    // Counted with the person's other checks of a signed-in session (second factor on and off).
    if (!services.throttle.try_attempt("#" + std::to_string(user.id), context.request.peer.address,
                                       SignInThrottle::Clock::now())) {
        co_return http::error_response(429, http::texts::kTooManyAttempts);
    }
    auto check = [&services, &body, &user] {
        auto profile = services.accounts.find_user(user.id);
        if (!profile) return false;
        const bool proven = !body.password.value_or("").empty()
                                ? services.login.check(profile->email, *body.password).has_value()
                                : services.codes.verify(profile->email, *body.code) == user.id;
        if (proven) services.sessions.confirm(user.session);
        return proven;
    };
    auto checked = co_await services.hashing.try_run(check);
    if (!checked) co_return http::error_response(503, http::texts::kServerBusy);
    if (!*checked) co_return http::error_response(403, kNotConfirmed);
    co_return http::json_response(200, {{"success", true}, {"valid_for", kConfirmationWindowMs / 1000}});
}

// Signing out ends the session on the service and closes its sockets; the client forgets its token whatever
// the answer.
asio::awaitable<http::Response> sign_out(http::RequestContext& context, const SignInServices& services) {
    const auto& user = *context.user;
    auto end = [&services, &user] { return services.sessions.end(user.id, user.session); };
    co_await context.blocking(end);
    services.guard.end_sockets_of_session(user.session);
    co_return http::json_response(200, {{"success", true}});
}

asio::awaitable<http::Response> list_sessions(http::RequestContext& context, const SignInServices& services) {
    const auto& user = *context.user;
    auto load = [&services, &user] { return services.sessions.list(user.id); };
    auto sessions = co_await context.blocking(load);
    auto data = nlohmann::json::array();
    for (const auto& session : sessions) {
        data.push_back({{"id", session.id},
                        {"device", session.device},
                        {"created_at", session.created_at_ms},
                        {"last_seen_at", session.last_seen_at_ms},
                        {"current", session.token_hash == user.session}});
    }
    co_return http::json_response(200, {{"success", true}, {"data", std::move(data)}});
}

asio::awaitable<http::Response> end_session(http::RequestContext& context, const SignInServices& services) {
    const auto& user = *context.user;
    const auto& id = context.params.at("id");
    // Only the person's own sessions are looked at, so another person's session id names nothing here.
    auto end = [&services, &user, &id]() -> std::optional<std::string> {
        for (const auto& session : services.sessions.list(user.id)) {
            if (session.id == id && services.sessions.end(user.id, session.token_hash))
                return session.token_hash;
        }
        return std::nullopt;
    };
    auto ended = co_await context.blocking(end);
    if (!ended) co_return http::error_response(404, kNoSuchSession);
    services.guard.end_sockets_of_session(*ended);
    co_return http::json_response(200, {{"success", true}});
}

asio::awaitable<http::Response> end_other_sessions(http::RequestContext& context,
                                                   const SignInServices& services) {
    const auto& user = *context.user;
    auto end = [&services, &user] { return services.sessions.end_others(user.id, user.session); };
    const auto ended = co_await context.blocking(end);
    for (const auto& token_hash : ended) services.guard.end_sockets_of_session(token_hash);
    co_return http::json_response(200, {{"success", true}, {"ended", ended.size()}});
}

}  // namespace

void add_session_routes(http::Router& router, const SignInServices& services) {
    router.add(
        {"POST", "/api/membership/auth/confirm", http::Access::signed_in(),
         http::with_body<ConfirmBody>([&services](http::RequestContext& context, const ConfirmBody& body) {
             return confirm(context, body, services);
         })});
    router.add({"POST", "/api/membership/auth/logout", http::Access::signed_in(),
                [&services](http::RequestContext& context) { return sign_out(context, services); }});
    router.add({"GET", "/api/membership/auth/sessions", http::Access::signed_in(),
                [&services](http::RequestContext& context) { return list_sessions(context, services); }});
    router.add(
        {"POST", "/api/membership/auth/sessions/end-others", http::Access::signed_in(),
         [&services](http::RequestContext& context) { return end_other_sessions(context, services); }});
    router.add({"POST", "/api/membership/auth/sessions/{id}/end", http::Access::signed_in(),
                [&services](http::RequestContext& context) { return end_session(context, services); }});
}

}  // namespace korvel::accounts
