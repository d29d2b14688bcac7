#include "platform/roaming_folder.h"

#include <cstdlib>

namespace korvel::platform {

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative (the XDG base directory rules).
Result<std::filesystem::path> roamingFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg);
    }
    const char* home = std::getenv("HOME");
    if (!home || !std::filesystem::path(home).is_absolute()) {
        return Failure{"HOME não está definido"};
    }
    return std::filesystem::path(home) / ".config";
}

}  // namespace korvel::platform
