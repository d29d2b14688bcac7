#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "modules/accounts/account_store.h"

namespace korvel::accounts {

// Password checks. Blocks (hashing and storage).
class LoginService {
  public:
    explicit LoginService(accounts::AccountStore& accounts);

    // The account, when the password is its own. Nothing when the e-mail is unknown or the password wrong;
    // both cases cost one password check, so the answer time does not tell which e-mails exist.
    std::optional<accounts::UserProfile> check(std::string_view email, std::string_view password);

  private:
    accounts::AccountStore& accounts_;
    std::string decoy_hash_;
};

}  // namespace korvel::accounts
