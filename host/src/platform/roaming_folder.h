#pragma once

#include <filesystem>

#include "commands/result.h"

namespace korvel::platform {

// The per-user folder where programs keep their settings; a failure carries the system's reason.
Result<std::filesystem::path> roamingFolder();

}  // namespace korvel::platform
