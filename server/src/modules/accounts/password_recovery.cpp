#include "modules/accounts/password_recovery.h"

#include <algorithm>

#include "modules/accounts/passwords.h"
#include "modules/accounts/session_tokens.h"
#include "util/clock.h"
#include "util/text.h"

namespace korvel::accounts {

void PasswordRecovery::request(std::string_view email, const std::string& base_url) {
    const auto address = text::normalize_email(email);
    auto user_id = accounts_.find_user_id(address);
    if (!user_id) return;
    const auto token = new_session_token();
    const auto ttl_ms = std::chrono::duration_cast<std::chrono::milliseconds>(ttl_).count();
    store_.put_reset(hash_session_token(token), *user_id, now_ms() + ttl_ms);
    const auto minutes = std::max<std::int64_t>(1, ttl_.count() / 60);
    const auto link = base_url + std::string(kResetPagePath) + "#token=" + token;
    outgoing_.enqueue(
        {outbound::Channel::email, address, "Redefinição de senha do Korvel",
         "Olá!\n\nRecebemos um pedido para redefinir a senha da sua conta no Korvel. Para escolher "
         "uma nova senha, abra o endereço abaixo:\n\n" +
             link + "\n\nO endereço vale por " + std::to_string(minutes) +
             " minutos e só pode ser usado uma vez. Ao redefinir a senha, todas as sessões "
             "abertas da conta são encerradas.\n\nSe você não pediu a redefinição, ignore esta "
             "mensagem; sua senha continua a mesma.\n"});
}

std::optional<std::int64_t> PasswordRecovery::reset(std::string_view token, std::string_view new_password) {
    if (token.empty()) return std::nullopt;
    auto user_id = store_.take_reset(hash_session_token(token), now_ms());
    if (!user_id) return std::nullopt;
    store_.replace_password(*user_id, hash_password(new_password));
    return user_id;
}

}  // namespace korvel::accounts
