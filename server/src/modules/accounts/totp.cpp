/*
 * Creates and checks time-based one-time codes. A random secret is made once, written as Base32
 * into the address an authenticator app reads, and later used to compute the code of a 30-second
 * step. Matching compares a typed code with the steps around the current time and returns the step
 * that fitted. The functions keep no state, so the caller must store that step and pass it back as
 * the last used one.
 */
#include "modules/accounts/totp.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <array>
#include <cctype>
#include <stdexcept>

#include "util/sodium.h"

namespace korvel::accounts {
namespace {

constexpr std::string_view kBase32Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
constexpr std::size_t kSecretBytes = 20;

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: std::isalnum is undefined for negative values, and the nibble
    // shifts below need 0 to 255. "É" (bytes C3 89) becomes "%C3%89".
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string base32_encode(const Bytes& bytes) {
    std::string text;
    unsigned buffer = 0;
    int bits = 0;
    for (const auto byte : bytes) {
        // Old bits fall off the top of the buffer harmlessly, since at most 4 bits are still
        // waiting when a byte arrives.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            text += kBase32Alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    // Leftover bits are filled up with zeros on the right. The single byte 0xFF gives 31 ('7'),
    // then the remaining 111 becomes 11100, which is 28 ('4'): "74".
    if (bits > 0) text += kBase32Alphabet[(buffer << (5 - bits)) & 31];
    return text;
}

std::optional<Bytes> base32_decode(std::string_view text) {
    Bytes bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ' || c == '=') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const auto value = kBase32Alphabet.find(c);
        if (value == std::string_view::npos) return std::nullopt;
        buffer = (buffer << 5) | static_cast<unsigned>(value);
        bits += 5;
        if (bits >= 8) {
            bytes.push_back(static_cast<unsigned char>((buffer >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    // Fewer than 8 leftover bits are dropped as filling, so "74" gives back the one byte 0xFF.
    // Empty text gives an empty list, not nothing.
    return bytes;
}

std::int64_t totp_step(std::int64_t unix_seconds) { return unix_seconds / kTotpStepSeconds; }

std::string totp_code(const Bytes& secret, std::int64_t step, int digits) {
    // The step is written as 8 bytes, highest first, because HMAC-based codes are defined over a
    // big-endian counter.
    std::array<unsigned char, 8> counter{};
    for (int i = 7; i >= 0; --i) {
        counter[static_cast<std::size_t>(i)] = static_cast<unsigned char>(step & 0xFF);
        step >>= 8;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned mac_size = 0;
    if (!HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()), counter.data(), counter.size(),
              mac.data(), &mac_size)) {
        throw std::runtime_error("HMAC-SHA1 failed");
    }
    // The low 4 bits of the last byte choose where to read 4 bytes. SHA-1 gives 20 bytes, so the
    // highest index read is 15 + 3 = 18.
    const auto offset = mac[mac_size - 1] & 0x0F;
    const std::uint32_t binary = (static_cast<std::uint32_t>(mac[offset] & 0x7F) << 24) |
                                 (static_cast<std::uint32_t>(mac[offset + 1]) << 16) |
                                 (static_cast<std::uint32_t>(mac[offset + 2]) << 8) | mac[offset + 3];
    // `digits` must be from 1 to 9, as 10 to the 10th does not fit in 32 bits.
    std::uint32_t modulus = 1;
    for (int i = 0; i < digits; ++i) modulus *= 10;
    auto code = std::to_string(binary % modulus);
    // Leading zeros are part of the code: a remainder of 42 becomes "000042".
    return std::string(static_cast<std::size_t>(digits) - code.size(), '0') + code;
}

std::optional<std::int64_t> totp_match(const Bytes& secret, std::string_view code, std::int64_t unix_seconds,
                                       std::int64_t last_used_step) {
    // This also guards the comparison below, which reads 6 bytes from `code`.
    if (code.size() != 6) return std::nullopt;
    const auto now = totp_step(unix_seconds);
    // At 95 seconds the current step is 3, so 2, 3 and 4 are tried. If step 3 was used last, only
    // 4 is left.
    for (auto step = now - 1; step <= now + 1; ++step) {
        if (step <= last_used_step) continue;
        const auto expected = totp_code(secret, step);
        // sodium_memcmp takes the same time wherever the first difference lies, so timing does not
        // show how many digits were right.
        if (sodium_memcmp(expected.data(), code.data(), expected.size()) == 0) return step;
    }
    return std::nullopt;
}

Bytes new_totp_secret() {
    ensure_sodium();
    // 20 bytes are 160 bits, which make exactly 32 Base32 characters with no leftover bits.
    Bytes secret(kSecretBytes);
    randombytes_buf(secret.data(), secret.size());
    return secret;
}

// Algorithm, digits and period are fixed text here. They must agree with totp_code, its default
// length and kTotpStepSeconds, or apps would show codes that never match.
std::string otpauth_url(std::string_view issuer, std::string_view account, const Bytes& secret) {
    return "otpauth://totp/" + percent_encode(issuer) + ":" + percent_encode(account) +
           "?secret=" + base32_encode(secret) + "&issuer=" + percent_encode(issuer) +
           "&algorithm=SHA1&digits=6&period=30";
}

}  // namespace korvel::accounts
