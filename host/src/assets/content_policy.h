#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel::assets {

// The policy every packaged page is served with, before the per-build hashes and the per-load nonce.
inline constexpr std::string_view kBasePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' asset: data: "
    "blob: "
    "https: http://localhost:* http://127.0.0.1:*; font-src 'self' data: https:; media-src 'self' blob: "
    "https:; "
    "connect-src 'self' ipc: http://ipc.localhost https: wss: http://localhost:* http://127.0.0.1:* "
    "ws://localhost:* ws://127.0.0.1:*; worker-src 'self' blob:; frame-src 'self' blob:; object-src 'none'; "
    "base-uri 'self'; form-action 'self'";

// The base policy with every script hash (base64 SHA-256) added to script-src and the nonce to style-src.
std::string buildPolicy(std::span<const std::string_view> scriptHashes, std::string_view nonce);

// index.html with the policy as a <meta http-equiv> right after <head> and the nonce on its inline <style>.
// Nothing when the page has no <head>, so an unprotected page is never served.
std::optional<std::string> applyPolicy(std::string_view html, std::string_view policy,
                                       std::string_view nonce);

}  // namespace korvel::assets
