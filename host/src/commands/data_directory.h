#pragma once

#include <filesystem>

#include "commands/result.h"

namespace korvel::commands {

// The program's folder inside the roaming folder, created with its parents when missing.
Result<std::filesystem::path> dataDirectory();

// Deletes the token file older versions kept beside the settings; failures do not matter.
void removeLegacyTokenFile(const std::filesystem::path& dataDir);

}  // namespace korvel::commands
