/*
 * Checks the packaged assets before start-up and bundles them with the main window's settings, or
 * says what is missing.
 */
#include "app/embedded_config.h"

#include <algorithm>

namespace korvel::app {

Result<EmbeddedConfig> buildEmbeddedConfig(std::span<const assets::AssetEntry> table,
                                           std::span<const std::string_view> scriptHashes) {
    // Equal neighbours count as unsorted too, so duplicate paths are refused; findAsset's binary
    // search relies on this order, hence the check comes first.
    const bool sorted = std::adjacent_find(table.begin(), table.end(), [](const auto& a, const auto& b) {
                            return a.path >= b.path;
                        }) == table.end();
    if (!sorted) return Failure{"packaged asset table is not sorted by path"};
    if (!assets::findAsset(table, kMainWindow.page)) {
        return Failure{"packaged UI has no " + std::string(kMainWindow.page)};
    }
    if (scriptHashes.empty()) return Failure{"packaged UI has no script hashes"};
    return EmbeddedConfig{kMainWindow, table, {scriptHashes.begin(), scriptHashes.end()}};
}

}  // namespace korvel::app
