#pragma once

#include <filesystem>

#include "commands/app_config.h"
#include "commands/result.h"

namespace korvel::commands {

// The settings in `file`, or `defaults` when the file's metadata cannot be read (it does not exist).
Result<AppConfig> readConfigFile(const std::filesystem::path& file, const AppConfig& defaults);

// Overwrites `file` in place (created or truncated), as older versions did.
Done writeConfigFile(const std::filesystem::path& file, const AppConfig& config);

}  // namespace korvel::commands
