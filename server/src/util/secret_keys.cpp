/*
 * Loads the master key from a hex setting or a key file, derives one key per use from it, and uses
 * such keys to seal secrets and hash values. Everything leaves as hex text, through one pair of
 * helpers that the key file's format shares. The public functions that need libsodium set up
 * beforehand call ensure_sodium themselves, except derive, which relies on load having done so
 * when the object came from there.
 */
#include "util/secret_keys.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "util/sodium.h"

namespace korvel {
namespace {

std::string to_hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing NUL, so 32 bytes need room for 65 characters; the NUL
    // is dropped again below.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

std::optional<std::vector<unsigned char>> from_hex(std::string_view hex) {
    std::vector<unsigned char> bytes(hex.size() / 2);
    std::size_t length = 0;
    // An odd count is refused first, since halving it would lose a digit. With no characters to
    // ignore and no end pointer, sodium_hex2bin fails on anything that is not a hex digit, spaces
    // included.
    if (hex.size() % 2 != 0 ||
        sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

// `source` names where the key came from, so the error can point there without repeating the key
// text.
SecretKeys::Key key_from_hex(std::string_view hex, const std::string& source) {
    auto bytes = from_hex(hex);
    if (!bytes || bytes->size() != crypto_kdf_KEYBYTES) {
        throw std::runtime_error(source + ": expected 64 hexadecimal digits");
    }
    SecretKeys::Key key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    // The decoded copy is wiped before its memory goes back to the heap; the caller gets the key
    // by value.
    sodium_memzero(bytes->data(), bytes->size());
    return key;
}

void create_key_file(const std::filesystem::path& file) {
    SecretKeys::Key key{};
    crypto_kdf_keygen(key.data());
    const auto hex = to_hex(key.data(), key.size());
    sodium_memzero(key.data(), key.size());
    // O_EXCL: two services starting at once must not each write a different key.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        // Another process made the file first: its key is kept, this one is dropped, and load goes
        // on to read the file.
        if (errno == EEXIST) return;
        throw std::runtime_error("cannot create the key file " + file.string());
    }
    const auto line = hex + "\n";
    // A short write counts as a failure too, because part of a key is no key.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write the key file " + file.string());
}

}  // namespace

SecretKeys SecretKeys::load(const std::optional<std::string>& hex_key,
                            const std::filesystem::path& key_file) {
    accounts::ensure_sodium();
    // A given hex key is final: when it is malformed or empty this throws and does not fall back
    // to the file.
    if (hex_key) return SecretKeys(key_from_hex(*hex_key, "KORVEL_SECRET_KEY"));
    if (!std::filesystem::exists(key_file)) create_key_file(key_file);
    std::ifstream in(key_file);
    std::string hex;
    in >> hex;
    // Extraction stopped at the newline that create_key_file adds. A file that cannot be read
    // leaves `hex` empty, which is refused here.
    return SecretKeys(key_from_hex(hex, key_file.string()));
}

// The same master, `use` and context give the same key each time, so nothing derived has to be
// stored. Changing either argument for an existing use makes its sealed texts unreadable and its
// hashes unmatched.
SecretKeys::Key SecretKeys::derive(std::uint64_t use, std::string_view context) const {
    if (context.size() != crypto_kdf_CONTEXTBYTES) throw std::invalid_argument("key context of 8 characters");
    Key key{};
    crypto_kdf_derive_from_key(key.data(), key.size(), use, std::string(context).c_str(), master_.data());
    return key;
}

std::string seal(const SecretKeys::Key& key, std::string_view secret) {
    accounts::ensure_sodium();
    // Laid out as nonce, then tag and ciphertext. A secret of 6 bytes takes 24 + 16 + 6 = 46
    // bytes, or 92 hex digits.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size());
    // A nonce must not repeat under one key. Drawing it at random also makes two seals of the same
    // secret differ, so sealed texts cannot be compared for equality.
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), box.data(),
                          key.data());
    return to_hex(box.data(), box.size());
}

std::optional<std::string> unseal(const SecretKeys::Key& key, std::string_view sealed) {
    accounts::ensure_sodium();
    auto box = from_hex(sealed);
    // Without this the subtraction below would wrap around. Exactly 40 bytes is accepted: that is
    // an empty secret.
    if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    std::string secret(box->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()),
                                   box->data() + crypto_secretbox_NONCEBYTES,
                                   box->size() - crypto_secretbox_NONCEBYTES, box->data(), key.data()) != 0) {
        return std::nullopt;
    }
    return secret;
}

// Unlike seal, this has no random part: equal values under one key give equal text, 64 digits
// long, so a value can be checked by hashing it again.
std::string keyed_hash(const SecretKeys::Key& key, std::string_view value) {
    accounts::ensure_sodium();
    std::array<unsigned char, 32> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(value.data()),
                       value.size(), key.data(), key.size());
    return to_hex(digest.data(), digest.size());
}

}  // namespace korvel
