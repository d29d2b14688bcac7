/*
 * Builds the ICE server list for a participant, signing a new time-limited TURN login into it
 * whenever both TURN urls and a shared secret are configured.
 */
#include "modules/meetings/ice_servers.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace korvel::meetings {
namespace {

std::string base64(const unsigned char* data, std::size_t size) {
    // Base64 turns each started group of 3 bytes into 4 characters, so a 20-byte SHA-1 digest
    // needs 4 * ((20 + 2) / 3) = 28. EVP_EncodeBlock also writes a NUL after them, which lands on
    // the string's own terminator.
    std::string text(4 * ((size + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(size));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

}  // namespace

TurnCredential turn_credential(std::string_view secret, std::int64_t expires_at_s, std::string_view user) {
    // At now_s 1000 with a lifetime of 86400 seconds, user "abc" gets "87400:abc". The expiry is
    // part of the signed text, so changing it breaks the match with the credential.
    TurnCredential result{std::to_string(expires_at_s) + ":" + std::string(user), {}};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    const auto* done = HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()),
                            reinterpret_cast<const unsigned char*>(result.username.data()),
                            result.username.size(), digest, &digest_size);
    if (!done) throw std::runtime_error("HMAC-SHA1 failed");
    result.credential = base64(digest, digest_size);
    return result;
}

nlohmann::json ice_servers(const IceSettings& settings, std::int64_t now_s, std::string_view user) {
    auto servers = nlohmann::json::array();
    if (!settings.stun_urls.empty()) servers.push_back({{"urls", settings.stun_urls}});
    if (!settings.turn_urls.empty() && !settings.turn_secret.empty()) {
        const auto credential =
            turn_credential(settings.turn_secret, now_s + settings.turn_ttl.count(), user);
        servers.push_back({{"urls", settings.turn_urls},
                           {"username", credential.username},
                           {"credential", credential.credential}});
    }
    return servers;
}

}  // namespace korvel::meetings
