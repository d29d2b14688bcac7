#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace korvel::people {

// The service's own account, which writes automatic notices; listed so its name can be shown, never signed
// in with.
inline constexpr std::string_view kBotId = "u-bot";

nlohmann::json bot_user_json();

}  // namespace korvel::people
