#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The service's master key (32 bytes) and the keys derived from it, one per use: sealing secrets kept at
// rest and keying the hashes of short codes, so a copy of the database alone reveals neither.
class SecretKeys {
  public:
    using Key = std::array<unsigned char, 32>;

    // From `hex_key` (64 hex digits) when given; otherwise from `key_file`, which is created with a new
    // random key (readable by its owner only) when missing. Throws when neither gives a key.
    static SecretKeys load(const std::optional<std::string>& hex_key, const std::filesystem::path& key_file);
    explicit SecretKeys(const Key& master) : master_(master) {}

    // The key for one use, named by an 8-character context.
    Key derive(std::uint64_t use, std::string_view context) const;

  private:
    Key master_;
};

// Authenticated encryption of a short secret (XSalsa20-Poly1305), as text: nonce and ciphertext, hex.
std::string seal(const SecretKeys::Key& key, std::string_view secret);
// Nothing when the text was not sealed with this key or was altered.
std::optional<std::string> unseal(const SecretKeys::Key& key, std::string_view sealed);

// A keyed hash (BLAKE2b) of a short value, as hex: what one-time codes are stored as.
std::string keyed_hash(const SecretKeys::Key& key, std::string_view value);

}  // namespace korvel
