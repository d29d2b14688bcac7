#pragma once

#include <string>
#include <string_view>

namespace korvel::accounts {

// 256 random bits, base64url without padding (43 characters).
std::string new_session_token();
// SHA-256 of the token, as lower-case hex: the only form a token is stored in.
std::string hash_session_token(std::string_view token);

}  // namespace korvel::accounts
