#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "load_worker.h"

namespace korvel::load {

// Answers one command of the benchmark driver with the same result shapes as the Node generator's worker
// (client_worker.mjs). Throws std::invalid_argument on an unknown command or malformed arguments.
nlohmann::json runCommand(LoadWorker& worker, std::string_view type, const nlohmann::json& args);

}  // namespace korvel::load
