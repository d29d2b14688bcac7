/*
 * Finds packaged files by path and unpacks them into memory.
 */
#include "assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace korvel::assets {

const AssetEntry* findAsset(std::span<const AssetEntry> table, std::string_view path) {
    const auto it =
        std::lower_bound(table.begin(), table.end(), path,
                         [](const AssetEntry& entry, std::string_view p) { return entry.path < p; });
    // The search stops at the first path not below the wanted one: "/b" among "/a" and "/c" lands
    // on "/c", which must be rejected.
    if (it == table.end() || it->path != path) return nullptr;
    return &*it;
}

std::optional<std::string> decompress(const AssetEntry& entry) {
    std::string out(entry.size, '\0');
    // Goes in as the buffer's capacity and comes back as the bytes written, so output shorter than
    // the recorded size is caught too.
    std::size_t outSize = out.size();
    const auto result = BrotliDecoderDecompress(
        entry.compressed.size(), reinterpret_cast<const std::uint8_t*>(entry.compressed.data()), &outSize,
        reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || outSize != entry.size) return std::nullopt;
    return out;
}

}  // namespace korvel::assets
