#pragma once

#include <string>
#include <string_view>

namespace korvel::text {

std::string_view trim(std::string_view value);
std::string ascii_lower(std::string_view value);
bool iequals(std::string_view a, std::string_view b);

// E-mail addresses are compared trimmed and lower-cased; only ASCII letters change case.
std::string normalize_email(std::string_view email);

}  // namespace korvel::text
