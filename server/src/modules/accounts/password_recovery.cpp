/*
 * Resets forgotten passwords through a link sent by e-mail. `request` makes a random token, stores
 * its hash with an expiry and queues a message holding the token itself; `reset` hashes the token
 * that comes back, takes the stored entry and only then changes the account.
 */
#include "modules/accounts/password_recovery.h"

#include <algorithm>

#include "modules/accounts/masking.h"
#include "modules/accounts/passwords.h"
#include "modules/accounts/session_tokens.h"
#include "util/clock.h"
#include "util/text.h"

namespace korvel::accounts {

void PasswordRecovery::request(std::string_view email, const std::string& base_url) {
    const auto address = text::normalize_email(email);
    auto user_id = accounts_.find_user_id(address);
    // Ends silently: the caller gets no sign of whether the address has an account.
    if (!user_id) return;
    const auto user = accounts_.find_user(*user_id);
    if (!user) return;
    const auto factor = store_.second_factor(*user_id);
    // A factor that is stored but not enabled is reported as off.
    const bool authenticator = factor && factor->enabled;
    const auto token = new_session_token();
    const auto ttl_ms = std::chrono::duration_cast<std::chrono::milliseconds>(ttl_).count();
    // Only the hash is stored, so the stored entry cannot be turned back into a link. It is in
    // place before the message is queued.
    store_.put_reset(hash_session_token(token), *user_id, now_ms() + ttl_ms);
    const auto minutes = std::max<std::int64_t>(1, ttl_.count() / 60);
    const auto link = base_url + std::string(kResetPagePath) + "#token=" + token;
    outgoing_.enqueue(
        {outbound::Channel::email, address, "Redefinição de senha do Korvel",
         "Olá!\n\nRecebemos um pedido para redefinir a senha da sua conta no Korvel. Para escolher "
         "uma nova senha, abra o endereço abaixo:\n\n" +
             link + "\n\nO endereço vale por " + std::to_string(minutes) +
             " minutos e só pode ser usado uma vez. Ao redefinir a senha, todas as sessões "
             "abertas da conta são encerradas.\n\nHoje sua conta tem:\n- verificação em duas etapas: " +
             (authenticator ? "ativa (app autenticador)" : "desativada") +
             "\n- telefone para códigos de acesso: " +
             (user->phone.empty() ? "nenhum" : mask_phone(user->phone)) +
             "\nSe algo aí não foi configurado por você, remova na página de redefinição.\n\nSe você não "
             "pediu "
             "a redefinição, ignore esta mensagem; sua senha continua a mesma.\n"});
}

std::optional<std::int64_t> PasswordRecovery::reset(std::string_view token, std::string_view new_password,
                                                    const Removals& removals) {
    if (token.empty()) return std::nullopt;
    // Taking the token comes first: an unusable link never costs a password hash or touches the
    // account, and a usable one is spent even if a later step throws.
    auto user_id = store_.take_reset(hash_session_token(token), now_ms());
    if (!user_id) return std::nullopt;
    store_.replace_password(*user_id, hash_password(new_password));
    if (removals.second_factor) store_.remove_second_factor(*user_id);
    if (removals.phone) {
        if (auto user = accounts_.find_user(*user_id)) {
            // The profile is written as a whole, so the names are read and passed back to keep
            // them while the phone is emptied. Without a phone, `LoginCodes` offers the account
            // e-mail only.
            accounts_.update_profile(
                *user_id, {.first_name = user->first_name, .last_name = user->last_name, .phone = {}});
        }
    }
    return user_id;
}

}  // namespace korvel::accounts
