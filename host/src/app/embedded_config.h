#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"
#include "commands/result.h"

namespace korvel::app {

struct WindowSpec {
    std::string_view label;
    std::string_view title;
    std::string_view page;
    int width;
    int height;
    int minWidth;
    int minHeight;
    // Painted before the page does, the same colour as the page's own first paint.
    unsigned red, green, blue;
};

// Everything the program starts from, checked once before any window exists.
struct EmbeddedConfig {
    WindowSpec mainWindow;
    std::span<const assets::AssetEntry> assets;
    std::vector<std::string_view> scriptHashes;
};

inline constexpr WindowSpec kMainWindow{"main", "Korvel", "/index.html", 1340, 860, 940, 600, 10, 12, 24};

// Fails when the table cannot serve the start page: unsorted, without the page, or without script hashes.
Result<EmbeddedConfig> buildEmbeddedConfig(std::span<const assets::AssetEntry> table,
                                           std::span<const std::string_view> scriptHashes);

}  // namespace korvel::app
