#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/embedded_config.h"
#include "commands/result.h"

namespace korvel::window {

// How a window is made: it cannot be moved, resized or restyled by the page afterwards.
struct WindowOptions {
    std::string label;
    // The packaged page with its query, "/index.html?...".
    std::string page;
    std::string title;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool center = false;
    bool resizable = true;
    bool decorations = false;
    bool alwaysOnTop = false;
    bool skipTaskbar = false;
    bool focus = true;
    bool transparent = false;
};

WindowOptions mainWindowOptions(const app::WindowSpec& spec);

// The options of open_window; unknown members are ignored, a wrong one is an invalid-argument error.
Result<WindowOptions> windowOptionsFromJson(const nlohmann::json& args);

}  // namespace korvel::window
