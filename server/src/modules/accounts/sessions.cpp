#include "modules/accounts/sessions.h"

#include "modules/accounts/session_tokens.h"
#include "util/clock.h"
#include "util/text.h"

namespace korvel::accounts {
namespace {

// Recording every request would turn each read into a write; a minute is precise enough for "last seen".
constexpr std::int64_t kTouchIntervalMs = 60'000;
constexpr std::size_t kMaxDeviceLength = 160;
constexpr std::size_t kPublicIdLength = 24;

// Printable ASCII only, so a hostile header cannot smuggle control or bidi characters into the list.
std::string clean_device(std::string_view device) {
    std::string clean;
    for (const char c : device) {
        if (clean.size() == kMaxDeviceLength) break;
        if (c >= 0x20 && c < 0x7f) clean.push_back(c);
    }
    return std::string(text::trim(clean));
}

}  // namespace

std::string SessionService::public_id(std::string_view token_hash) {
    return hash_session_token("session-id:" + std::string(token_hash)).substr(0, kPublicIdLength);
}

std::string SessionService::room(std::string_view token_hash) { return "session:" + public_id(token_hash); }

IssuedSession SessionService::issue(std::int64_t user_id, std::string_view device) {
    const auto now = now_ms();
    store_.delete_expired_sessions(now);
    std::string token = new_session_token();
    const auto token_hash = hash_session_token(token);
    const auto ttl_ms = std::chrono::duration_cast<std::chrono::milliseconds>(ttl_).count();
    store_.create_session(accounts::SessionRecord{
        .token_hash = token_hash,
        .user_id = user_id,
        .created_at = now,
        .expires_at = now + ttl_ms,
        .last_seen_at = now,
        .device = clean_device(device),
        .confirmed_at = 0,
    });
    for (const auto& ended : store_.end_oldest_sessions(user_id, token_hash, max_per_person_)) {
        if (crowded_out_) crowded_out_(ended);
    }
    return IssuedSession{std::move(token), static_cast<std::int64_t>(ttl_.count())};
}

std::optional<LiveSession> SessionService::find(std::string_view token) {
    if (token.empty()) return std::nullopt;
    const auto now = now_ms();
    const auto token_hash = hash_session_token(token);
    auto session = store_.find_live_session(token_hash, now);
    if (!session) return std::nullopt;
    if (now - session->last_seen_at >= kTouchIntervalMs) store_.touch_session(token_hash, now);
    return LiveSession{session->user_id, session->expires_at, session->token_hash, session->confirmed_at};
}

std::vector<SessionView> SessionService::list(std::int64_t user_id) {
    std::vector<SessionView> views;
    for (auto& session : store_.live_sessions_of(user_id, now_ms())) {
        views.push_back({public_id(session.token_hash), std::move(session.device), session.created_at,
                         session.last_seen_at, session.token_hash});
    }
    return views;
}

bool SessionService::end(std::int64_t user_id, std::string_view token_hash) {
    return store_.delete_session(user_id, token_hash);
}

std::vector<std::string> SessionService::end_others(std::int64_t user_id, std::string_view kept_hash) {
    return store_.delete_other_sessions(user_id, kept_hash);
}

std::vector<std::string> SessionService::end_all(std::int64_t user_id) {
    // No token hash is empty (an empty view with no characters behind it would be bound as NULL).
    return store_.delete_other_sessions(user_id, std::string_view(""));
}

void SessionService::confirm(std::string_view token_hash) { store_.confirm_session(token_hash, now_ms()); }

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
