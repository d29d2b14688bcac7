#pragma once

#include <string>

namespace korvel::conversations {

// 32 random bytes as lower-case hex: the capability in upload and download addresses, which work without a
// session, so they must not be guessable.
std::string random_token();

}  // namespace korvel::conversations
