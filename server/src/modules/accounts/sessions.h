#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/accounts/account_store.h"

namespace korvel::accounts {

struct LiveSession {
    std::int64_t user_id;
    std::int64_t expires_at_ms;
    std::string token_hash;
    std::int64_t confirmed_at_ms;
};

// One of a person's sessions as its owner sees it; `id` names it without giving its token away.
struct SessionView {
    std::string id;
    std::string device;
    std::int64_t created_at_ms;
    std::int64_t last_seen_at_ms;
    std::string token_hash;
};

struct IssuedSession {
    std::string token;
    std::int64_t expires_in_seconds;
};

// Sessions live for a fixed time from sign-in, or until their owner ends them. A person holds at most
// `max_per_person` at once: a new one ends the oldest. All calls block on storage.
class SessionService {
  public:
    SessionService(accounts::SessionStore& store, std::chrono::seconds ttl, std::size_t max_per_person)
        : store_(store), ttl_(ttl), max_per_person_(max_per_person) {}

    // Told the token hash of each session ended to make room for a newer one, so its sockets can close.
    void on_crowded_out(std::function<void(std::string_view token_hash)> hook) {
        crowded_out_ = std::move(hook);
    }

    // `device`: the client's own description of itself (its User-Agent), cleaned and shortened here.
    IssuedSession issue(std::int64_t user_id, std::string_view device);
    // The session a token opens, while it lasts.
    std::optional<LiveSession> find(std::string_view token);
    // The user a token belongs to, while its session lasts.
    std::optional<std::int64_t> resolve(std::string_view token);

    std::vector<SessionView> list(std::int64_t user_id);
    // Ends one session of the person; false when the person has no such session.
    bool end(std::int64_t user_id, std::string_view token_hash);
    // Ends every session of the person; answers their token hashes.
    std::vector<std::string> end_all(std::int64_t user_id);
    // Ends every session of the person but the kept one; answers their token hashes.
    std::vector<std::string> end_others(std::int64_t user_id, std::string_view kept_hash);
    // The owner gave the password (or a code) again in this session now.
    void confirm(std::string_view token_hash);

    // The name of a session shown to its owner, made from its token hash.
    static std::string public_id(std::string_view token_hash);
    // Where the sockets of a session wait, so ending the session can close them on every node.
    static std::string room(std::string_view token_hash);

  private:
    accounts::SessionStore& store_;
    std::chrono::seconds ttl_;
    std::size_t max_per_person_;
    std::function<void(std::string_view)> crowded_out_;
};

// The token of an "Authorization: Bearer <token>" header value, when it has that form.
std::optional<std::string_view> bearer_token(std::string_view authorization);

}  // namespace korvel::accounts
