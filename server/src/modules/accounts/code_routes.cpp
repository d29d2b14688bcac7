/*
 * Serves sign-in by one-time code in two steps: one request asks for a code, the next trades it
 * for a session or for a second-factor request. Both steps pass the throttle before they touch the
 * code service. Asking draws on the address alone, while verifying draws on the account and the
 * address together. The code itself is sent by a background job, and a verified code ends in the
 * same finish_sign_in as a password.
 */
#include <optional>
#include <string>

#include "http/error_texts.h"
#include "http/pool_handlers.h"
#include "modules/accounts/routes.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kUnknownChannel = "Este canal de envio não está disponível para esta conta.";
constexpr std::string_view kNineDigits = "Digite os 9 dígitos do código recebido.";
constexpr std::string_view kWrongLoginCode = "Código inválido ou expirado. Peça um novo código.";

struct CodeRequestBody {
    std::string identifier;
    std::optional<std::string> channel;

    static CodeRequestBody read(http::BodyReader& body, const nlohmann::json&) {
        CodeRequestBody request{body.text("identifier", kMissingEmail), body.optional_text("channel")};
        if (text::trim(request.identifier).empty()) body.fail(std::string(kMissingEmail));
        return request;
    }
};

struct CodeVerifyBody {
    std::string email;
    std::string code;

    static CodeVerifyBody read(http::BodyReader& body, const nlohmann::json&) {
        CodeVerifyBody attempt{body.text("email", kMissingEmail), body.text("code", kNineDigits)};
        // Both tests are needed: "12345678" fails on length, while "1234 5678" has nine characters
        // and fails on the space. The code is not trimmed, so a pasted trailing space is refused
        // too.
        if (attempt.code.size() != 9 || attempt.code.find_first_not_of("0123456789") != std::string::npos) {
            body.fail(std::string(kNineDigits));
        }
        return attempt;
    }
};

// Only 1 takes the singular: 1 gives "Aguarde 1 segundo", 30 gives "Aguarde 30 segundos".
std::string wait_text(std::int64_t seconds) {
    return "Aguarde " + std::to_string(seconds) + (seconds == 1 ? " segundo" : " segundos") +
           " para pedir um novo código.";
}

http::Response request_code(const http::RequestContext& context, const CodeRequestBody& body,
                            const SignInServices& services) {
    // Asking for a code guesses nothing: it counts against the address, and each account has its resend wait.
    if (!services.throttle.try_address(context.request.peer.address, SignInThrottle::Clock::now())) {
        return http::error_response(429, http::texts::kTooManyAttempts);
    }
    // A view into body.channel, which outlives the call below; it stays empty when the client
    // named no channel.
    std::optional<std::string_view> channel;
    if (body.channel) channel = *body.channel;
    auto requested = services.codes.request(body.identifier, channel);
    if (requested.unknown_channel) return http::error_response(400, kUnknownChannel);
    if (requested.wait_seconds) return http::error_response(429, wait_text(*requested.wait_seconds));
    // Sent after the answer, so how long it takes does not tell an account from an address without one;
    // queued for both, so a full queue refuses both alike.
    auto send = [&codes = services.codes, pending = std::move(requested.pending)] {
        // The job owns the moved pending message, since the request may be over by the time it
        // runs. With nothing pending it does nothing, but it has still taken a place in the queue.
        if (pending) codes.send(*pending);
    };
    if (!services.background.try_post(std::move(send)))
        return http::error_response(503, http::texts::kServerBusy);
    return http::json_response(200, requested.answer);
}

http::Response verify_code(const http::RequestContext& context, const CodeVerifyBody& body,
                           const SignInServices& services) {
    const auto account = text::normalize_email(body.email);
    const auto& address = context.request.peer.address;
    // The attempt is counted before the code is looked at, so wrong codes use up the limit; only a
    // completed sign-in reports success back.
    if (!services.throttle.try_attempt(account, address, SignInThrottle::Clock::now())) {
        return http::error_response(429, http::texts::kTooManyAttempts);
    }
    const auto user_id = services.codes.verify(body.email, body.code);
    // A wrong code and an account that can no longer be found both leave user empty and get the
    // same 401.
    auto user = user_id ? services.accounts.find_user(*user_id) : std::nullopt;
    if (!user) return http::error_response(401, kWrongLoginCode);
    auto answer = finish_sign_in(services, *user, device_of(context.request));
    // The answer carries "requires_2fa" only while a second factor is still due. The count then
    // stays as it is, because the sign-in is not finished.
    if (!answer.contains("requires_2fa"))
        services.throttle.succeeded(account, address, SignInThrottle::Clock::now());
    return http::json_response(200, answer);
}

}  // namespace

void add_code_routes(http::Router& router, const SignInServices& services) {
    router.add({"POST", "/api/membership/auth/request-code", http::Access::anyone(),
                http::on_pool_with<CodeRequestBody>(
                    [&services](http::RequestContext& context, const CodeRequestBody& body) {
                        return request_code(context, body, services);
                    })});
    router.add({"POST", "/api/membership/auth/verify-code", http::Access::anyone(),
                http::on_pool_with<CodeVerifyBody>(
                    [&services](http::RequestContext& context, const CodeVerifyBody& body) {
                        return verify_code(context, body, services);
                    })});
}

}  // namespace korvel::accounts
