#pragma once

#include <string_view>
#include <vector>

#include "modules/module_context.h"

namespace korvel::app {

// One domain module: the name of its folder under src/modules/ and the function that installs it.
struct ModuleEntry {
    std::string_view name;
    void (*install)(ModuleContext&);
};

// The modules of KORVEL_MODULES in server/CMakeLists.txt, in that order (generated at build time).
const std::vector<ModuleEntry>& module_list();

// Installs the modules in order. One needing a service that no module before it offers, or offering one
// another already offers, stops the installation with a ModuleWiringError that names both.
void install_modules(const std::vector<ModuleEntry>& modules, ModuleContext& context);

}  // namespace korvel::app
