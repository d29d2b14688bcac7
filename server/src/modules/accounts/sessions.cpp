#include "modules/accounts/sessions.h"

#include "modules/accounts/session_tokens.h"
#include "util/clock.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

// Recording every request would turn each read into a write; a minute is precise enough for "last seen".
constexpr std::int64_t kTouchIntervalMs = 60'000;

}  // namespace

IssuedSession SessionService::issue(std::int64_t user_id) {
    const auto now = now_ms();
    store_.delete_expired_sessions(now);
    std::string token = new_session_token();
    const auto ttl_ms = std::chrono::duration_cast<std::chrono::milliseconds>(ttl_).count();
    store_.create_session(accounts::SessionRecord{
        .token_hash = hash_session_token(token),
        .user_id = user_id,
        .created_at = now,
        .expires_at = now + ttl_ms,
        .last_seen_at = now,
    });
    return IssuedSession{std::move(token), static_cast<std::int64_t>(ttl_.count())};
}

std::optional<LiveSession> SessionService::find(std::string_view token) {
    if (token.empty()) return std::nullopt;
    const auto now = now_ms();
    const auto token_hash = hash_session_token(token);
    auto session = store_.find_live_session(token_hash, now);
    if (!session) return std::nullopt;
    if (now - session->last_seen_at >= kTouchIntervalMs) store_.touch_session(token_hash, now);
    return LiveSession{session->user_id, session->expires_at};
}

std::optional<std::int64_t> SessionService::resolve(std::string_view token) {
    auto session = find(token);
    if (!session) return std::nullopt;
    return session->user_id;
}

std::optional<std::string_view> bearer_token(std::string_view authorization) {
    constexpr std::string_view kScheme = "Bearer ";
    authorization = text::trim(authorization);
    if (authorization.size() <= kScheme.size() ||
        !text::iequals(authorization.substr(0, kScheme.size()), kScheme)) {
        return std::nullopt;
    }
    auto token = text::trim(authorization.substr(kScheme.size()));
    if (token.empty()) return std::nullopt;
    return token;
}

}  // namespace korvel::accounts
