#pragma once

#include "config/settings.h"

namespace korvel::app {

// Opens the storage, seeds it when asked, serves until SIGINT or SIGTERM. Returns the process exit code.
int run_server(const config::Settings& settings);

}  // namespace korvel::app
