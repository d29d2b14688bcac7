#pragma once

#include <string_view>

namespace korvel::identity {

inline constexpr std::string_view kProductName = "Korvel";
inline constexpr std::string_view kVersion = "0.3.8";
// Names the per-user data folder and the vault service of the session token.
inline constexpr std::string_view kIdentifier = "app.lumora.korvel";

}  // namespace korvel::identity
