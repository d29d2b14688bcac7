#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "commands/result.h"

namespace korvel::commands {

// Parses JSON text; a failure carries the parser's reason (line, column, what was expected).
Result<nlohmann::json> parseJson(std::string_view text);

}  // namespace korvel::commands
