#include "modules/accounts/second_factor.h"

#include "modules/accounts/session_tokens.h"
#include "modules/accounts/totp.h"
#include "util/clock.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kIssuer = "Korvel";

}  // namespace

SecondFactor::SecondFactor(SignInFactorStore& store, const SecretKeys& keys,
                           std::chrono::seconds challenge_ttl)
    : store_(store), seal_key_(keys.derive(3, "totpseal")), challenge_ttl_(challenge_ttl) {}

bool SecondFactor::enabled(std::int64_t user_id) {
    auto record = store_.second_factor(user_id);
    return record && record->enabled;
}

std::optional<SecondFactorSetup> SecondFactor::setup(std::int64_t user_id, std::string_view account) {
    const auto secret = new_totp_secret();
    const std::string raw(secret.begin(), secret.end());
    if (!store_.put_pending_secret(user_id, seal(seal_key_, raw))) return std::nullopt;
    return SecondFactorSetup{base32_encode(secret), otpauth_url(kIssuer, account, secret)};
}

bool SecondFactor::accept(std::int64_t user_id, const SecondFactorRecord& record, std::string_view code) {
    const auto raw = unseal(seal_key_, record.sealed_secret);
    if (!raw) return false;
    const Bytes secret(raw->begin(), raw->end());
    const auto step = totp_match(secret, code, now_ms() / 1000, record.last_step);
    return step && store_.use_step(user_id, *step);
}

bool SecondFactor::enable(std::int64_t user_id, std::string_view code) {
    auto record = store_.second_factor(user_id);
    if (!record || record->enabled || !accept(user_id, *record, code)) return false;
    store_.enable_second_factor(user_id);
    return true;
}

void SecondFactor::disable(std::int64_t user_id) { store_.remove_second_factor(user_id); }

bool SecondFactor::check(std::int64_t user_id, std::string_view code) {
    auto record = store_.second_factor(user_id);
    return record && record->enabled && accept(user_id, *record, code);
}

std::string SecondFactor::begin(const Challenge& challenge) {
    auto token = new_session_token();
    const auto now = now_ms();
    const auto ttl_ms = std::chrono::duration_cast<std::chrono::milliseconds>(challenge_ttl_).count();
    store_.put_challenge(hash_session_token(token), challenge, now, now + ttl_ms);
    return token;
}

std::string SecondFactor::begin_sign_in(std::int64_t user_id) { return begin({user_id, false}); }

std::string SecondFactor::begin_decoy_sign_in(std::int64_t user_id) { return begin({user_id, true}); }

std::optional<Challenge> SecondFactor::challenged(std::string_view temp_token) {
    if (temp_token.empty()) return std::nullopt;
    return store_.find_challenge(hash_session_token(temp_token), now_ms());
}

std::optional<std::int64_t> SecondFactor::finish_sign_in(std::string_view temp_token, std::string_view code) {
    const auto token_hash = hash_session_token(temp_token);
    auto challenge = store_.find_challenge(token_hash, now_ms());
    if (!challenge) return std::nullopt;
    if (challenge->decoy || !check(challenge->user_id, code)) {
        store_.fail_challenge(token_hash);
        return std::nullopt;
    }
    store_.remove_challenge(token_hash);
    return challenge->user_id;
}

}  // namespace korvel::accounts
