#pragma once

#include "app/embedded_config.h"
#include "commands/result.h"

namespace korvel::app {

// Opens the main window from `config` and runs the event loop; the exit status on success, else why the
// program could not start. The application object must already exist.
Result<int> runHost(const EmbeddedConfig& config);

}  // namespace korvel::app
