#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::meetings {

struct IceSettings {
    std::vector<std::string> stun_urls;
    std::vector<std::string> turn_urls;
    std::string turn_secret;  // shared with the TURN server; TURN entries are left out without it
    std::chrono::seconds turn_ttl{86400};
};

struct TurnCredential {
    std::string username;    // "<expiry, unix seconds>:<user>"
    std::string credential;  // base64(HMAC-SHA1(secret, username))
};

// The time-limited credential a TURN server sharing `secret` accepts until `expires_at_s`.
TurnCredential turn_credential(std::string_view secret, std::int64_t expires_at_s, std::string_view user);

// The RTCIceServer entries handed to a participant: one for the STUN urls, one for the TURN urls with a
// credential valid for the configured lifetime from `now_s`. Empty when nothing is configured.
nlohmann::json ice_servers(const IceSettings& settings, std::int64_t now_s, std::string_view user);

}  // namespace korvel::meetings
