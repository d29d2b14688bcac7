#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::http {

// The decoded value of the first `name=value` pair of a query string ("+" is a space, %XX a byte); nothing
// when the name is absent or its value is badly escaped.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

}  // namespace korvel::http
