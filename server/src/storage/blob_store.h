#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::storage {

struct BlobFile {
    std::filesystem::path file;
    std::uint64_t size = 0;
};

struct StoredBlob {
    std::string key;
    std::filesystem::file_time_type stored;  // when it was last put, as new or again
};

// Files kept by content (uploads, pictures): the same bytes are stored once, under the lower-case hex SHA-256
// of their content, which is the key callers keep. The calls block: run them on the blocking pool.
class BlobStore {
  public:
    virtual ~BlobStore() = default;
    // Takes a finished file in (moving it when it can) and answers its key.
    virtual std::string put_file(const std::filesystem::path& file) = 0;
    virtual std::string put_bytes(std::string_view bytes) = 0;
    // The stored file of a key, to stream from; none when the key is unknown or not a key at all.
    virtual std::optional<BlobFile> find(std::string_view key) const = 0;
    // The blobs whose keys start with `prefix`, two hex digits: the store is walked a 256th at a time.
    virtual std::vector<StoredBlob> list(std::string_view prefix) const = 0;
    // Removes the blob unless it was put (again) after `stored_before`; answers whether it did.
    virtual bool remove(std::string_view key, std::filesystem::file_time_type stored_before) = 0;
};

// Blobs as files in a folder, spread over 256 subfolders by the key's first two characters.
class FolderBlobStore final : public BlobStore {
  public:
    explicit FolderBlobStore(std::filesystem::path folder);

    std::string put_file(const std::filesystem::path& file) override;
    std::string put_bytes(std::string_view bytes) override;
    std::optional<BlobFile> find(std::string_view key) const override;
    std::vector<StoredBlob> list(std::string_view prefix) const override;
    bool remove(std::string_view key, std::filesystem::file_time_type stored_before) override;

  private:
    std::filesystem::path place_of(std::string_view key) const;
    // Moves `file` (already hashed to `key`) into place; a blob already there is kept (and counts as stored
    // now) and `file` dropped.
    void settle(const std::filesystem::path& file, const std::string& key);

    std::filesystem::path folder_;
};

}  // namespace korvel::storage
