#pragma once

#include <string>
#include <string_view>

namespace korvel::accounts {

// Argon2id with libsodium's interactive limits, in the self-describing string form (salt and limits
// included).
std::string hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);

}  // namespace korvel::accounts
