#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/accounts/sign_in_factor_store.h"
#include "util/secret_keys.h"

namespace korvel::accounts {

struct SecondFactorSetup {
    std::string secret;  // Base32
    std::string otpauth_url;
};

// How the second step of a sign-in is proven: a code of the authenticator app, or one of the recovery codes
// handed out when the factor was turned on.
enum class Proof { authenticator, recovery_code };

// A second step that succeeded: whose it was and, when a recovery code was spent, how many are left.
struct SecondStep {
    std::int64_t user_id = 0;
    std::optional<std::int64_t> recovery_codes_left;
};

// The second sign-in factor: codes from an authenticator app (TOTP). The secret is kept sealed with the
// service's key; it waits after `setup` until a first code confirms it. Each code is accepted once. Turning
// the factor on hands out recovery codes (only their keyed hashes are kept), each good for one sign-in
// without the app. A sign-in that needs the factor gets a temporary token (only its hash is kept) that lasts
// `challenge_ttl`, is used once and is void after a few wrong codes. Calls block (storage).
class SecondFactor {
  public:
    SecondFactor(SignInFactorStore& store, const SecretKeys& keys, std::chrono::seconds challenge_ttl);

    bool enabled(std::int64_t user_id);
    // Nothing while a second factor is already enabled.
    std::optional<SecondFactorSetup> setup(std::int64_t user_id, std::string_view account);
    static constexpr std::size_t kRecoveryCodes = 10;

    // Confirms the pending secret with a code from the app; answers the new recovery codes, which replace
    // any earlier ones.
    std::optional<std::vector<std::string>> enable(std::int64_t user_id, std::string_view code);
    void disable(std::int64_t user_id);
    std::int64_t recovery_codes_left(std::int64_t user_id);
    // A code of the enabled factor, accepted once.
    bool check(std::int64_t user_id, std::string_view code);

    std::string begin_sign_in(std::int64_t user_id);
    // A temporary token that looks and answers like any other but accepts no code: the answer to a wrong
    // password at an account locked by guessing, which must not tell that the password was wrong.
    std::string begin_decoy_sign_in(std::int64_t user_id);
    // Whose a temporary token is, while it lasts.
    std::optional<Challenge> challenged(std::string_view temp_token);
    // The user, when the code is right; the token is then used up.
    std::optional<SecondStep> finish_sign_in(std::string_view temp_token, std::string_view code, Proof proof);

  private:
    std::string begin(const Challenge& challenge);
    bool accept(std::int64_t user_id, const SecondFactorRecord& record, std::string_view code);

    SignInFactorStore& store_;
    std::optional<SecondStep> prove(std::int64_t user_id, std::string_view code, Proof proof);

    SecretKeys::Key seal_key_;
    SecretKeys::Key recovery_key_;
    std::chrono::seconds challenge_ttl_;
};

// A new recovery code: ten letters and digits in two groups ("k7m2q-x9p4d"), from an alphabet without
// look-alikes.
std::string new_recovery_code();
// A recovery code as typed, reduced to how it was made: lower case, without spaces or dashes.
std::string normalized_recovery_code(std::string_view typed);

}  // namespace korvel::accounts
