/*
 * Deletes stored blobs that no registered reference source names, taking the store in 256 parts by
 * key prefix, so that only one part's keys are held in memory at a time.
 */
#include "storage/blob_collector.h"

#include <algorithm>
#include <unordered_set>

namespace korvel::storage {

std::size_t BlobCollector::sweep(std::int64_t now_ms, std::chrono::seconds grace) {
    for (const auto& references : references_) references->expire(now_ms);
    const auto settled_before = std::filesystem::file_time_type::clock::now() - grace;
    constexpr std::string_view kHex = "0123456789abcdef";
    std::size_t removed = 0;
    for (const char high : kHex) {
        for (const char low : kHex) {
            const std::string prefix{high, low};
            auto blobs = blobs_.list(prefix);
            std::erase_if(blobs,
                          [settled_before](const StoredBlob& blob) { return blob.stored > settled_before; });
            if (blobs.empty()) continue;
            // Asked after the listing, so a reference added in between still protects its blob.
            std::unordered_set<std::string> kept;
            for (const auto& references : references_) {
                for (auto& key : references->referenced(prefix)) kept.insert(std::move(key));
            }
            for (const auto& blob : blobs) {
                // The cut-off goes along so that a blob put again since the listing stays.
                if (!kept.contains(blob.key) && blobs_.remove(blob.key, settled_before)) ++removed;
            }
        }
    }
    return removed;
}

}  // namespace korvel::storage
