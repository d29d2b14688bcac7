#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/accounts/account_store.h"
#include "modules/accounts/sign_in_factor_store.h"
#include "outbound/outgoing_queue.h"

namespace korvel::accounts {

// The path of the page a reset link opens; the link's token follows in the fragment ("#token=..."), which
// browsers never send, so it stays out of every request line and log.
inline constexpr std::string_view kResetPagePath = "/api/membership/auth/reset-password";

// Password recovery by e-mail: a link that lasts `ttl` and works once. Calls block (storage, hashing).
class PasswordRecovery {
  public:
    PasswordRecovery(AccountStore& accounts, SignInFactorStore& store, outbound::OutgoingQueue& outgoing,
                     std::chrono::seconds ttl)
        : accounts_(accounts), store_(store), outgoing_(outgoing), ttl_(ttl) {}

    // Sends a link to the account of `email`, when there is one; `base_url` is where this service is reached.
    // The message says which sign-in factors and code destinations the account has, so the owner sees one
    // they did not set up.
    void request(std::string_view email, const std::string& base_url);
    // What the owner may take off the account with the new password: whatever a thief may have added.
    struct Removals {
        bool second_factor = false;
        bool phone = false;
    };

    // Sets the new password, removes what the owner chose and ends every session of the account; answers
    // whose account it was, or nothing when the link is unknown, used or expired.
    std::optional<std::int64_t> reset(std::string_view token, std::string_view new_password,
                                      const Removals& removals);

  private:
    AccountStore& accounts_;
    SignInFactorStore& store_;
    outbound::OutgoingQueue& outgoing_;
    std::chrono::seconds ttl_;
};

}  // namespace korvel::accounts
