#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel::assets {

// One packaged file of the UI: its absolute path ("/index.html"), its Brotli-compressed bytes and its size
// once decompressed.
struct AssetEntry {
    std::string_view path;
    std::string_view compressed;
    std::size_t size;
};

// The generated table, sorted by path. Defined by the source that korvel-pack-assets writes.
std::span<const AssetEntry> packagedAssets();
// Base64 SHA-256 digests of every /assets/*.js file and of the inline script of index.html.
std::span<const std::string_view> packagedScriptHashes();

// Exact-path lookup in a table sorted by path; nullptr when the path is not packaged.
const AssetEntry* findAsset(std::span<const AssetEntry> table, std::string_view path);

// The entry's original bytes; nothing when the compressed bytes are damaged.
std::optional<std::string> decompress(const AssetEntry& entry);

}  // namespace korvel::assets
