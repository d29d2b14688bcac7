#pragma once

#include <string_view>

namespace korvel::window {

inline constexpr std::string_view kMainLabel = "main";

// The windows the UI itself opens: only these may use the host's window, event, notification, update and
// process operations. Any other label gets the host commands of the settings and the vault alone.
bool isTrustedLabel(std::string_view label);

}  // namespace korvel::window
