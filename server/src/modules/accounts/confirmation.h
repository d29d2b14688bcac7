#pragma once

#include <optional>

#include "http/message.h"
#include "http/router.h"
#include "modules/accounts/account_store.h"
#include "outbound/outgoing_queue.h"

namespace korvel::accounts {

// How long a password (or code) given again in a session lets it change a sign-in factor or a destination
// of codes: a stolen token alone changes none of them.
inline constexpr std::int64_t kConfirmationWindowMs = 5 * 60'000;

// The 403 to answer when the caller's session has not been confirmed within the window; nothing when it has.
std::optional<http::Response> unconfirmed(const http::RequestContext& context);

// Tells a person, at the addresses the account had before a change of its sign-in factors or code
// destinations, what changed and when, so that a change they did not make does not go unnoticed.
class AccountNotices {
  public:
    explicit AccountNotices(outbound::OutgoingQueue& outgoing) : outgoing_(outgoing) {}

    // `what` completes "… {what} na sua conta do Korvel", e.g. "a verificação em duas etapas foi ativada".
    void changed(const UserProfile& before, std::string_view what);

  private:
    outbound::OutgoingQueue& outgoing_;
};

}  // namespace korvel::accounts
