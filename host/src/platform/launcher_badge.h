#pragma once

#include "commands/result.h"

namespace korvel::platform {

// The count the desktop's launcher shows on the program's icon, where it shows one; 0 clears it.
Done setLauncherBadge(long long count);

}  // namespace korvel::platform
