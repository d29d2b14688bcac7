#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "storage/storage.h"

namespace korvel::api {

std::string full_name(const storage::UserProfile& user);
// First letter of the first and of the last name, upper-cased (ASCII letters; other letters are kept as
// written).
std::string initials(std::string_view first_name, std::string_view last_name);

// The short form inside the sign-in answer: id, name, email.
nlohmann::json user_summary_json(const storage::UserProfile& user);
// The communicator's User record of the signed-in user, with permissions and roles.
nlohmann::json me_json(const storage::UserProfile& user);

}  // namespace korvel::api
