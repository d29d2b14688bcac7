#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/blob_store.h"

namespace korvel::storage {

// Something that refers to stored blobs by key (attachments, pictures). Its calls block.
class BlobReferences {
  public:
    virtual ~BlobReferences() = default;
    // Lets go of references that ended by `now_ms` by time alone (an upload address that expired unused).
    virtual void expire(std::int64_t now_ms) = 0;
    // The keys starting with `prefix` it still refers to.
    virtual std::vector<std::string> referenced(std::string_view prefix) = 0;
};

// Removes the blobs nothing refers to any more. A blob put within `grace` is left alone: a file is stored a
// moment before the row that names it is written.
class BlobCollector {
  public:
    explicit BlobCollector(BlobStore& blobs) : blobs_(blobs) {}

    // Before serving; the collector keeps them.
    void add(std::shared_ptr<BlobReferences> references) { references_.push_back(std::move(references)); }
    // One pass over the whole store, a 256th at a time; answers how many blobs it removed. Blocks.
    std::size_t sweep(std::int64_t now_ms, std::chrono::seconds grace);

  private:
    BlobStore& blobs_;
    std::vector<std::shared_ptr<BlobReferences>> references_;
};

}  // namespace korvel::storage
