#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "modules/accounts/account_store.h"

namespace korvel::accounts {

// The id of a person as it appears in a path ("42"); nothing for anything else.
std::optional<std::int64_t> parse_user_id(std::string_view id);

std::string full_name(const UserProfile& user);
// The name a person is shown by, when the person exists. Blocks (storage).
std::optional<std::string> display_name(AccountStore& accounts, std::int64_t user_id);
// First letter of the first and of the last name, upper-cased (ASCII letters; other letters are kept as
// written).
std::string initials(std::string_view first_name, std::string_view last_name);

// The short form inside the sign-in answer: id, name, email.
nlohmann::json user_summary_json(const UserProfile& user);
// The communicator's User record of a person.
nlohmann::json user_json(const UserProfile& user);
// The User record of the signed-in user, with permissions and roles.
nlohmann::json me_json(const UserProfile& user);

}  // namespace korvel::accounts
