#include "modules/accounts/second_factor.h"

#include <sodium.h>

#include <cctype>

#include "modules/accounts/session_tokens.h"
#include "modules/accounts/totp.h"
#include "util/clock.h"
#include "util/sodium.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kIssuer = "Korvel";
// 31 symbols without look-alikes (no 0/o, 1/l/i): almost fifty bits a code.
constexpr std::string_view kRecoveryAlphabet = "23456789abcdefghjkmnpqrstuvwxyz";
constexpr std::size_t kRecoveryGroup = 5;

}  // namespace

std::string new_recovery_code() {
    ensure_sodium();
    const auto symbols = static_cast<std::uint32_t>(kRecoveryAlphabet.size());
    std::string code;
    for (std::size_t i = 0; i < 2 * kRecoveryGroup; ++i) {
        if (i == kRecoveryGroup) code += '-';
        code += kRecoveryAlphabet[randombytes_uniform(symbols)];
    }
    return code;
}

std::string normalized_recovery_code(std::string_view typed) {
    std::string code;
    for (const char c : typed) {
        if (c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

SecondFactor::SecondFactor(SignInFactorStore& store, const SecretKeys& keys,
                           std::chrono::seconds challenge_ttl)
    : store_(store),
      seal_key_(keys.derive(3, "totpseal")),
      recovery_key_(keys.derive(4, "recovcod")),
      challenge_ttl_(challenge_ttl) {}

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

std::optional<std::vector<std::string>> SecondFactor::enable(std::int64_t user_id, std::string_view code) {
    auto record = store_.second_factor(user_id);
    if (!record || record->enabled || !accept(user_id, *record, code)) return std::nullopt;
    std::vector<std::string> codes;
    std::vector<std::string> hashes;
    for (std::size_t i = 0; i < kRecoveryCodes; ++i) {
        codes.push_back(new_recovery_code());
        hashes.push_back(keyed_hash(recovery_key_, normalized_recovery_code(codes.back())));
    }
    store_.enable_second_factor(user_id, hashes);
    return codes;
}

std::int64_t SecondFactor::recovery_codes_left(std::int64_t user_id) {
    return store_.recovery_codes_left(user_id);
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

std::optional<SecondStep> SecondFactor::prove(std::int64_t user_id, std::string_view code, Proof proof) {
    if (proof == Proof::authenticator) {
        if (!check(user_id, code)) return std::nullopt;
        return SecondStep{user_id, std::nullopt};
    }
    if (!enabled(user_id)) return std::nullopt;
    auto left = store_.take_recovery_code(user_id, keyed_hash(recovery_key_, normalized_recovery_code(code)));
    if (!left) return std::nullopt;
    return SecondStep{user_id, left};
}

std::optional<SecondStep> SecondFactor::finish_sign_in(std::string_view temp_token, std::string_view code,
                                                       Proof proof) {
    const auto token_hash = hash_session_token(temp_token);
    auto challenge = store_.find_challenge(token_hash, now_ms());
    if (!challenge) return std::nullopt;
    auto step = challenge->decoy ? std::nullopt : prove(challenge->user_id, code, proof);
    if (!step) {
        store_.fail_challenge(token_hash);
        return std::nullopt;
    }
    store_.remove_challenge(token_hash);
    return step;
}

}  // namespace korvel::accounts
