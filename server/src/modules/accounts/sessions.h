#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/accounts/account_store.h"

namespace korvel::accounts {

struct LiveSession {
    std::int64_t user_id;
    std::int64_t expires_at_ms;
};

struct IssuedSession {
    std::string token;
    std::int64_t expires_in_seconds;
};

// Sessions live for a fixed time from sign-in; the client cannot revoke them, so they must end on their own.
// All calls block on storage.
class SessionService {
  public:
    SessionService(accounts::SessionStore& store, std::chrono::seconds ttl) : store_(store), ttl_(ttl) {}

    IssuedSession issue(std::int64_t user_id);
    // The session a token opens, while it lasts.
    std::optional<LiveSession> find(std::string_view token);
    // The user a token belongs to, while its session lasts.
    std::optional<std::int64_t> resolve(std::string_view token);

  private:
    accounts::SessionStore& store_;
    std::chrono::seconds ttl_;
};

// The token of an "Authorization: Bearer <token>" header value, when it has that form.
std::optional<std::string_view> bearer_token(std::string_view authorization);

}  // namespace korvel::accounts
