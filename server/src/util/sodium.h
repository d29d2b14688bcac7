#pragma once

#include <string>
#include <string_view>

namespace korvel::accounts {

// Initialises libsodium once; safe to call from any thread, any number of times.
void ensure_sodium();

// Standard Base64 (with padding) of `bytes`.
std::string base64(std::string_view bytes);

// The SHA-256 digest of `bytes` (32 raw bytes).
std::string sha256(std::string_view bytes);

}  // namespace korvel::accounts
