#include "app/module_list.h"

#include <string>

namespace korvel::app {

void install_modules(const std::vector<ModuleEntry>& modules, ModuleContext& context) {
    for (const auto& module : modules) {
        context.services.begin_module(std::string(module.name));
        module.install(context);
    }
    // What the app itself takes from the modules is named as its own.
    context.services.begin_module("app");
}

}  // namespace korvel::app
