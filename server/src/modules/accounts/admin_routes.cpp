#include <optional>
#include <string>

#include "modules/accounts/permissions.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/user_json.h"
#include "util/clock.h"

namespace korvel::accounts {
namespace {

namespace asio = boost::asio;

constexpr std::string_view kNoSuchPerson = "Pessoa não encontrada.";
constexpr std::string_view kSecondFactorReset =
    "Verificação em duas etapas removida. A pessoa volta a entrar só com a senha e pode ativá-la de novo.";

// For a person who lost the authenticator and the recovery codes: the factor and the codes go, every session
// of theirs ends (whoever holds one may be who took the phone), the person is told, and the audit record
// says who did it and when.
asio::awaitable<http::Response> reset_second_factor(http::RequestContext& context,
                                                    const SignInServices& services) {
    const auto subject_id = parse_user_id(context.params.at("id"));
    const auto actor_id = context.user->id;
    auto reset = [&services, subject_id, actor_id]() -> std::optional<std::int64_t> {
        if (!subject_id) return std::nullopt;
        auto subject = services.accounts.find_user(*subject_id);
        auto actor = services.accounts.find_user(actor_id);
        if (!subject || !actor) return std::nullopt;
        const AuditEntry entry{actor->id,      actor->email,          subject->id,
                               subject->email, "second_factor.reset", now_ms()};
        services.audit.record(entry, [&services, &subject] {
            services.second_factor.disable(subject->id);
            services.sessions.end_all(subject->id);
        });
        services.notices.changed(*subject, "a verificação em duas etapas foi removida pelo administrador " +
                                               full_name(*actor) + " e as sessões abertas foram encerradas");
        return subject->id;
    };
    auto done = co_await context.blocking(reset);
    if (!done) co_return http::error_response(404, kNoSuchPerson);
    services.guard.end_sockets_of(*done);
    co_return http::json_response(200, {{"success", true}, {"message", kSecondFactorReset}});
}

}  // namespace

void add_admin_routes(http::Router& router, const SignInServices& services) {
    router.add(
        {"POST", "/api/membership/admin/users/{id}/2fa/reset",
         http::Access::holding(std::string(permission::kContasAdministrar)),
         [&services](http::RequestContext& context) { return reset_second_factor(context, services); }});
}

}  // namespace korvel::accounts
