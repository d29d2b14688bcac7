#pragma once

#include <string_view>

#include "commands/result.h"

namespace korvel::update {

// Checks that `signature` (the Base64 of a .minisig file) signs `content` with `publicKey` (the Base64 of
// a minisign public-key file). The trusted comment is checked too. A failure says what did not match.
Done verifyMinisign(std::string_view content, std::string_view signature, std::string_view publicKey);

}  // namespace korvel::update
