/*
 * Decides whether a session was confirmed recently enough for a sensitive change, and writes the
 * messages that tell the owner about one. The check only reads the confirmation time held in the
 * request's user; the notices only put messages in the outgoing queue.
 */
#include "modules/accounts/confirmation.h"

#include <nlohmann/json.hpp>
#include <string>

#include "util/clock.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kConfirmFirst = "Confirme sua senha para continuar.";

}  // namespace

std::optional<http::Response> unconfirmed(const http::RequestContext& context) {
    const auto confirmed_at = context.user->confirmed_at_ms;
    // Zero means never confirmed and must be ruled out by itself. The edge is included: 300,000 ms
    // after confirming still passes, 300,001 ms gets the 403. context.user must be set, so the
    // caller has to be signed in.
    if (confirmed_at > 0 && now_ms() - confirmed_at <= kConfirmationWindowMs) return std::nullopt;
    return http::json_response(403, {{"error", kConfirmFirst}, {"code", "confirmation_required"}});
}

void AccountNotices::changed(const UserProfile& before, std::string_view what) {
    // "16/12/2026 às 20:15 (UTC)": the service does not know the person's time zone.
    const auto when = utc_text(now_ms(), "%d/%m/%Y às %H:%M (UTC)");
    outgoing_.enqueue({outbound::Channel::email, before.email,
                       "Alteração de segurança na sua conta do Korvel",
                       "Olá, " + before.first_name + "!\n\nEm " + when + ", " + std::string(what) +
                           " na sua conta do Korvel.\n\nSe foi você, nada mais a fazer. Se não foi, redefina "
                           "sua senha em \"Esqueci a senha\" e avise o administrador: a redefinição encerra "
                           "todas as sessões e mostra o que está configurado na conta.\n"});
    // Accounts without a phone get the e-mail only. Both messages use the profile from before the
    // change, so a new address or number cannot divert them.
    if (!before.phone.empty()) {
        outgoing_.enqueue({outbound::Channel::sms,
                           before.phone,
                           {},
                           "Korvel: em " + when + ", " + std::string(what) +
                               " na sua conta. Se não foi você, redefina sua senha."});
    }
}

}  // namespace korvel::accounts
