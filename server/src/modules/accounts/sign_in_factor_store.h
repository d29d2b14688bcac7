#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.h"

namespace korvel::accounts {

struct SecondFactorRecord {
    std::string sealed_secret;
    bool enabled = false;
    std::int64_t last_step = 0;
};

// A pending second-factor sign-in; a decoy never succeeds (see SecondFactor::begin_decoy_sign_in).
struct Challenge {
    std::int64_t user_id = 0;
    bool decoy = false;
};

// What a check of a one-time value found.
enum class Check { accepted, wrong, absent };

// The one-time values of signing in, kept as hashes: login codes, second-factor secrets, their recovery codes
// and pending second-factor sign-ins, and password-reset links. Calls block (storage).
class SignInFactorStore {
  public:
    // After this many wrong guesses a code or a pending sign-in is void.
    static constexpr std::int64_t kMaxFailures = 5;

    explicit SignInFactorStore(storage::Database& db) : db_(db) {}

    // Replaces the user's login code.
    void put_login_code(std::int64_t user_id, std::string_view code_hash, std::int64_t expires_at);
    // Accepted once: a matching, unexpired code is removed.
    Check take_login_code(std::int64_t user_id, std::string_view code_hash, std::int64_t now);

    std::optional<SecondFactorRecord> second_factor(std::int64_t user_id);
    // A new secret waiting for its first code; refused (false) while a second factor is enabled.
    bool put_pending_secret(std::int64_t user_id, std::string_view sealed_secret);
    // Turns the pending secret on, with these recovery codes in place of any earlier ones.
    void enable_second_factor(std::int64_t user_id, const std::vector<std::string>& recovery_code_hashes);
    // The factor, its recovery codes and its pending sign-ins.
    void remove_second_factor(std::int64_t user_id);
    // Accepted once: a matching recovery code is removed. Answers how many are left, nothing when none
    // matched.
    std::optional<std::int64_t> take_recovery_code(std::int64_t user_id, std::string_view code_hash);
    std::int64_t recovery_codes_left(std::int64_t user_id);
    // Records `step` as used; false when it (or a later one) already was.
    bool use_step(std::int64_t user_id, std::int64_t step);

    void put_challenge(std::string_view token_hash, const Challenge& challenge, std::int64_t now,
                       std::int64_t expires_at);
    std::optional<Challenge> find_challenge(std::string_view token_hash, std::int64_t now);
    void fail_challenge(std::string_view token_hash);
    void remove_challenge(std::string_view token_hash);

    void put_reset(std::string_view token_hash, std::int64_t user_id, std::int64_t expires_at);
    // The user of an unexpired reset link, which is used up.
    std::optional<std::int64_t> take_reset(std::string_view token_hash, std::int64_t now);

    // The new password, and every session, pending sign-in, code and reset link of the user ended.
    void replace_password(std::int64_t user_id, std::string_view password_hash);

  private:
    storage::Database& db_;
};

}  // namespace korvel::accounts
