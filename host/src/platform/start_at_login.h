#pragma once

#include <filesystem>

#include "commands/result.h"

namespace korvel::platform {

// The registration that starts `executable`, without arguments, when the user logs in. A registration the
// user switched off in the desktop's startup list counts as absent. Failures carry the system's reason.
Result<bool> isStartAtLogin();
Done setStartAtLogin(bool enabled, const std::filesystem::path& executable);

}  // namespace korvel::platform
