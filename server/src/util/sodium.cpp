/*
 * Wraps libsodium calls for callers holding strings; each helper initialises the library itself,
 * so callers need no set-up order.
 */
#include "util/sodium.h"

#include <sodium.h>

#include <stdexcept>

namespace korvel::accounts {

void ensure_sodium() {
    // A repeated call returns 1, which is success as well; only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string base64(std::string_view bytes) {
    ensure_sodium();
    constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), kVariant);
    // The computed length counts the closing NUL: 3 bytes give a buffer of 5 and a text of 4.
    text.resize(text.find('\0'));
    return text;
}

std::string sha256(std::string_view bytes) {
    ensure_sodium();
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return digest;
}

}  // namespace korvel::accounts
