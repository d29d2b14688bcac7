#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "modules/accounts/account_store.h"
#include "modules/accounts/sessions.h"

namespace korvel::accounts {

struct LoginResult {
    IssuedSession session;
    accounts::UserProfile user;
};

// Password sign-in. Blocks (hashing and storage).
class LoginService {
  public:
    LoginService(accounts::AccountStore& accounts, SessionService& sessions);

    // Nothing when the e-mail is unknown or the password wrong; both cases cost one password check, so the
    // answer time does not tell which e-mails exist.
    std::optional<LoginResult> login(std::string_view email, std::string_view password);

  private:
    accounts::AccountStore& accounts_;
    SessionService& sessions_;
    std::string decoy_hash_;
};

}  // namespace korvel::accounts
