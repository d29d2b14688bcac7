/*
 * Verifies a minisign signature with libsodium. Key and signature both arrive as Base64 of a whole
 * text file whose inner lines are Base64 again, so each is decoded, split into lines and decoded
 * once more. The content is then checked against the signature, and the signature together with
 * its trusted comment against a second, global signature. Success is reported only after both
 * checks pass with the same key.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace korvel::update {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::optional<std::vector<unsigned char>> fromBase64(std::string_view text) {
    // Base64 turns four characters into at most three bytes, so the text's own length is always
    // room enough. Spaces and line breaks are skipped; other stray characters fail the decoding,
    // since no end pointer is passed.
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

// The views point into `text`, so its buffer must outlive the result. "a\r\nb\n" gives "a" and
// "b": a final line break adds no empty line, but blank lines in between are kept and count as
// positions.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        result.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

struct PublicKey {
    std::array<unsigned char, kKeyIdBytes> id;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

// The file's second line: "Ed", the key id and the Ed25519 key.
std::optional<PublicKey> parsePublicKey(std::string_view publicKey) {
    const auto file = fromBase64(publicKey);
    if (!file) return std::nullopt;
    const auto fileLines = lines({reinterpret_cast<const char*>(file->data()), file->size()});
    if (fileLines.size() < 2) return std::nullopt;
    const auto bytes = fromBase64(fileLines[1]);
    // 2 + 8 + 32 = 42 bytes. The size is tested before the tag bytes are indexed.
    if (!bytes || bytes->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || (*bytes)[0] != 'E' ||
        (*bytes)[1] != 'd') {
        return std::nullopt;
    }
    PublicKey parsed{};
    std::copy_n(bytes->begin() + 2, kKeyIdBytes, parsed.id.begin());
    std::copy_n(bytes->begin() + 2 + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES, parsed.key.begin());
    return parsed;
}

}  // namespace

Done verifyMinisign(std::string_view content, std::string_view signature, std::string_view publicKey) {
    // A repeated call returns 1, which is no error; only negative values are.
    if (sodium_init() < 0) return Failure{"libsodium indisponível"};
    const auto key = parsePublicKey(publicKey);
    if (!key) return Failure{"chave pública inválida"};

    const auto file = fromBase64(signature);
    if (!file) return Failure{"assinatura inválida"};
    const auto fileLines = lines({reinterpret_cast<const char*>(file->data()), file->size()});
    // The four lines are an untrusted comment, the signature, the trusted comment and the global
    // signature. The first is never checked, so nothing may rely on it.
    if (fileLines.size() < 4 || !fileLines[2].starts_with(kTrustedPrefix))
        return Failure{"assinatura inválida"};
    const auto signatureBytes = fromBase64(fileLines[1]);
    const auto globalBytes = fromBase64(fileLines[3]);
    if (!signatureBytes || signatureBytes->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !globalBytes ||
        globalBytes->size() != crypto_sign_BYTES) {
        return Failure{"assinatura inválida"};
    }
    const auto& sig = *signatureBytes;
    // Comparing ids first lets a signature by another key get its own message; the id proves
    // nothing by itself.
    if (!std::equal(key->id.begin(), key->id.end(), sig.begin() + 2)) {
        return Failure{"assinatura de outra chave"};
    }
    // The 64 signature bytes start at offset 10, after the tag and the key id; the size check
    // above guarantees them.
    const unsigned char* signed64 = sig.data() + 2 + kKeyIdBytes;

    // "ED" signs the BLAKE2b-512 digest of the content, "Ed" the content itself.
    int verified = -1;
    if (sig[0] == 'E' && sig[1] == 'D') {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(),
                           reinterpret_cast<const unsigned char*>(content.data()), content.size(), nullptr,
                           0);
        verified = crypto_sign_verify_detached(signed64, digest.data(), digest.size(), key->key.data());
    } else if (sig[0] == 'E' && sig[1] == 'd') {
        verified =
            crypto_sign_verify_detached(signed64, reinterpret_cast<const unsigned char*>(content.data()),
                                        content.size(), key->key.data());
    } else {
        return Failure{"algoritmo de assinatura desconhecido"};
    }
    if (verified != 0) return Failure{"a assinatura não confere com o arquivo"};

    // The trusted comment is bound to the signature by the global one.
    std::string global(reinterpret_cast<const char*>(signed64), crypto_sign_BYTES);
    // The prefix is not part of what was signed. For "trusted comment: timestamp:1" the signed
    // message is the 64 signature bytes plus the 11 characters of "timestamp:1", 75 in all.
    global += fileLines[2].substr(kTrustedPrefix.size());
    if (crypto_sign_verify_detached(globalBytes->data(),
                                    reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                                    key->key.data()) != 0) {
        return Failure{"o comentário confiável da assinatura foi alterado"};
    }
    return done();
}

}  // namespace korvel::update
