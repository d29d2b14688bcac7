#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "accounts/sessions.h"
#include "storage/storage.h"

namespace korvel::accounts {

struct LoginResult {
    IssuedSession session;
    storage::UserProfile user;
};

// Password sign-in. Blocks (hashing and storage).
class LoginService {
  public:
    LoginService(storage::AccountStore& accounts, SessionService& sessions);

    // Nothing when the e-mail is unknown or the password wrong; both cases cost one password check, so the
    // answer time does not tell which e-mails exist.
    std::optional<LoginResult> login(std::string_view email, std::string_view password);

  private:
    storage::AccountStore& accounts_;
    SessionService& sessions_;
    std::string decoy_hash_;
};

}  // namespace korvel::accounts
