/*
 * Checks a password against the stored hash and loads the profile only on a match. The decoy hash
 * is made once, at construction, from a fresh session token.
 */
#include "modules/accounts/login.h"

#include "modules/accounts/passwords.h"
#include "modules/accounts/session_tokens.h"
#include "util/text.h"

namespace korvel::accounts {

LoginService::LoginService(accounts::AccountStore& accounts)
    : accounts_(accounts), decoy_hash_(hash_password(new_session_token())) {}

std::optional<accounts::UserProfile> LoginService::check(std::string_view email, std::string_view password) {
    auto credentials = accounts_.find_credentials(text::normalize_email(email));
    if (!credentials) {
        // The result is dropped on purpose: an unknown e-mail is refused whatever this says.
        verify_password(decoy_hash_, password);
        return std::nullopt;
    }
    if (!verify_password(credentials->password_hash, password)) return std::nullopt;
    return accounts_.find_user(credentials->user_id);
}

}  // namespace korvel::accounts
