/*
 * Draws 32 bytes from libsodium's random generator, once the library is ready, and spells them in
 * hex.
 */
#include "modules/conversations/capability_tokens.h"

#include <sodium.h>

#include <array>

#include "util/sodium.h"

namespace korvel::conversations {

std::string random_token() {
    accounts::ensure_sodium();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // 64 digits and the closing null.
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    return std::string(hex.data());
}

}  // namespace korvel::conversations
