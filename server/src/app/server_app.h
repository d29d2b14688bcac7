#pragma once

#include "config/settings.h"
#include "modules/module_context.h"

namespace korvel::app {

// Opens the storage, seeds it when asked, serves until SIGINT or SIGTERM. Returns the process exit code.
int run_server(const config::Settings& settings);

// Every domain module of the module list, in its order: each may use what the ones before it offer.
void install_modules(ModuleContext& context);

}  // namespace korvel::app
