#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::accounts {

using Bytes = std::vector<unsigned char>;

// RFC 4648 Base32 (upper case, no padding), as authenticator apps take a secret.
std::string base32_encode(const Bytes& bytes);
// Accepts lower case, spaces and padding; nothing on any other character.
std::optional<Bytes> base32_decode(std::string_view text);

// Time-based one-time passwords (RFC 6238 over HMAC-SHA1): 30-second steps.
inline constexpr std::int64_t kTotpStepSeconds = 30;
std::int64_t totp_step(std::int64_t unix_seconds);
std::string totp_code(const Bytes& secret, std::int64_t step, int digits = 6);
// The step `code` belongs to among the current one and one on either side, when it is later than
// `last_used_step` (a code is accepted once).
std::optional<std::int64_t> totp_match(const Bytes& secret, std::string_view code, std::int64_t unix_seconds,
                                       std::int64_t last_used_step);

// 160 random bits, the size RFC 4226 recommends.
Bytes new_totp_secret();
// The otpauth:// address an authenticator app reads from the QR code.
std::string otpauth_url(std::string_view issuer, std::string_view account, const Bytes& secret);

}  // namespace korvel::accounts
