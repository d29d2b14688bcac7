#include <optional>
#include <string>

#include "http/pool_handlers.h"
#include "modules/accounts/permissions.h"
#include "modules/accounts/routes.h"
#include "modules/accounts/user_json.h"
#include "util/clock.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kNoSuchPerson = "Pessoa não encontrada.";
constexpr std::string_view kSecondFactorReset =
    "Verificação em duas etapas removida. A pessoa volta a entrar só com a senha e pode ativá-la de novo.";

// The account `{person}` names (404 when there is none). Leaves its UserProfile.
http::Guard known_account(AccountStore& accounts, std::string person) {
    return {"known_account(" + person + ")",
            {person},
            [&accounts, person](http::GuardInput& input) -> std::optional<http::Response> {
                auto found = accounts.find_user(input.id(person));
                if (!found) return http::error_response(404, kNoSuchPerson);
                input.found = std::move(*found);
                return std::nullopt;
            }};
}

// For a person who lost the authenticator and the recovery codes: the factor and the codes go, every session
// of theirs ends (whoever holds one may be who took the phone), the person is told, and the audit record
// says who did it and when.
http::Response reset_second_factor(http::RequestContext& context, const SignInServices& services) {
    const auto& subject = context.guarded<UserProfile>();
    auto actor = services.accounts.find_user(context.user->id);
    if (!actor) return http::error_response(404, kNoSuchPerson);
    const AuditEntry entry{actor->id,     actor->email,          subject.id,
                           subject.email, "second_factor.reset", now_ms()};
    services.audit.record(entry, [&services, &subject] {
        services.second_factor.disable(subject.id);
        services.sessions.end_all(subject.id);
    });
    services.notices.changed(subject, "a verificação em duas etapas foi removida pelo administrador " +
                                          full_name(*actor) + " e as sessões abertas foram encerradas");
    services.guard.end_sockets_of(subject.id);
    return http::json_response(200, {{"success", true}, {"message", kSecondFactorReset}});
}

}  // namespace

void add_admin_routes(http::Router& router, const SignInServices& services) {
    router.add({"POST", "/api/membership/admin/users/{id:int}/2fa/reset",
                http::Access::holding(std::string(permission::kContasAdministrar))
                    .guarded(known_account(services.accounts, "id")),
                http::on_pool([&services](http::RequestContext& context) {
                    return reset_second_factor(context, services);
                })});
}

}  // namespace korvel::accounts
