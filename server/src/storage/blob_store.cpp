/*
 * Stores content in a folder under the hash of its bytes, so equal content shares one file. Both
 * ways in compute the key first, then either refresh the time of the blob already there or bring
 * the new one to its place by a rename, which keeps half-written data from showing under a key.
 * That file time is what listing reports and removal compares with its limit.
 */
#include "storage/blob_store.h"

#include <sodium.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <fstream>
#include <system_error>

#include "storage/storage_error.h"
#include "util/sodium.h"

namespace korvel::storage {
namespace {

namespace fs = std::filesystem;

// High four bits first: the byte 0xAF gives "af", and the 32 bytes of a digest give 64 characters.
std::string hex_of(const std::array<unsigned char, crypto_hash_sha256_BYTES>& digest) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string text;
    for (const auto byte : digest) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

std::string key_of_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StorageError("cannot read " + file.string());
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::array<char, 64 * 1024> piece;
    // The last read usually comes up short and fails, yet its bytes count: a file of 102400 bytes
    // gives 65536, then 36864 with the stream failed, then 0, which ends the loop.
    while (in.read(piece.data(), piece.size()) || in.gcount() > 0) {
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest;
    crypto_hash_sha256_final(&state, digest.data());
    return hex_of(digest);
}

// A name beside the blob's place that no concurrent writer of the same blob uses.
fs::path beside(const fs::path& place) {
    // The process id separates processes, the counter the threads within one.
    static std::atomic<std::uint64_t> next{0};
    return fs::path(place).concat(".part-" + std::to_string(::getpid()) + "-" + std::to_string(++next));
}

bool is_lower_hex(std::string_view text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Checked before a caller's key becomes a path: 64 characters of 0-9 and a-f can hold no separator
// or dots.
bool is_key(std::string_view key) { return key.size() == 2 * crypto_hash_sha256_BYTES && is_lower_hex(key); }

// A blob put again is as new: whoever sweeps unreferenced blobs leaves it its time to be referenced.
void mark_stored_now(const fs::path& place) {
    std::error_code error;
    fs::last_write_time(place, fs::file_time_type::clock::now(), error);
}

}  // namespace

FolderBlobStore::FolderBlobStore(fs::path folder) : folder_(std::move(folder)) {
    accounts::ensure_sodium();
    fs::create_directories(folder_);
}

// A key starting with "ab12" lives in the subfolder "ab" under its full name. The key must be
// checked or freshly computed by the caller.
fs::path FolderBlobStore::place_of(std::string_view key) const {
    return folder_ / std::string(key.substr(0, 2)) / std::string(key);
}

void FolderBlobStore::settle(const fs::path& file, const std::string& key) {
    const auto place = place_of(key);
    std::error_code error;
    if (fs::exists(place, error)) {
        fs::remove(file, error);
        mark_stored_now(place);
        return;
    }
    fs::create_directories(place.parent_path());
    // Taking the error as a value lets a failed rename go on to the copy below instead of
    // throwing.
    fs::rename(file, place, error);
    if (!error) return;
    // Another file system: copy beside the place, then rename, so a reader never sees half a blob.
    const auto part = beside(place);
    fs::copy_file(file, part, fs::copy_options::overwrite_existing);
    fs::rename(part, place);
    // The blob is in place by now, so a source that cannot be deleted is no failure.
    fs::remove(file, error);
}

std::string FolderBlobStore::put_file(const fs::path& file) {
    auto key = key_of_file(file);
    settle(file, key);
    return key;
}

std::string FolderBlobStore::put_bytes(std::string_view bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest;
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    auto key = hex_of(digest);
    const auto place = place_of(key);
    if (find(key)) {
        mark_stored_now(place);
        return key;
    }
    fs::create_directories(place.parent_path());
    const auto part = beside(place);
    {
        // The block closes the file before the rename, and the flush brings a failed write to
        // light while the data still has only its part name.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw StorageError("cannot write " + part.string());
    }
    fs::rename(part, place);
    return key;
}

std::optional<BlobFile> FolderBlobStore::find(std::string_view key) const {
    if (!is_key(key)) return std::nullopt;
    const auto place = place_of(key);
    std::error_code error;
    const auto size = fs::file_size(place, error);
    if (error) return std::nullopt;
    return BlobFile{place, size};
}

std::vector<StoredBlob> FolderBlobStore::list(std::string_view prefix) const {
    std::vector<StoredBlob> blobs;
    if (prefix.size() != 2 || !is_lower_hex(prefix)) return blobs;
    std::error_code error;
    // A subfolder not created yet sets the error and gives an empty range, so the answer is an
    // empty list.
    for (const auto& entry : fs::directory_iterator(folder_ / std::string(prefix), error)) {
        auto name = entry.path().filename().string();
        // Parts still being written are not blobs yet.
        if (!is_key(name) || !name.starts_with(prefix)) continue;
        const auto stored = entry.last_write_time(error);
        if (error) continue;
        blobs.push_back({std::move(name), stored});
    }
    return blobs;
}

// False also when the blob is already gone or its time cannot be read; a time equal to the limit
// still allows removal.
bool FolderBlobStore::remove(std::string_view key, fs::file_time_type stored_before) {
    if (!is_key(key)) return false;
    const auto place = place_of(key);
    std::error_code error;
    const auto stored = fs::last_write_time(place, error);
    if (error || stored > stored_before) return false;
    return fs::remove(place, error);
}

}  // namespace korvel::storage
