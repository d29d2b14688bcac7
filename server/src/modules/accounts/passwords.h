#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::accounts {

// Argon2id with libsodium's interactive limits, in the self-describing string form (salt and limits
// included).
std::string hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);

}  // namespace korvel::accounts

namespace korvel::accounts {

// What is wrong with a new password and its repetition (a pt-BR text), or nothing.
std::optional<std::string_view> new_password_problem(std::string_view password, std::string_view repeated);

}  // namespace korvel::accounts
