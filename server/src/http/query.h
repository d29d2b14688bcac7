#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::http {

// The decoded value of the first `name=value` pair of a query string ("+" is a space, %XX a byte); nothing
// when the name is absent or its value is badly escaped.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

// A query parameter read: its value, or the text of the 400 a malformed one is answered with.
template <class T>
struct QueryParameter {
    T value{};
    std::optional<std::string_view> error;
};

// The page size of a listing (`limit`): missing, empty or 0 is `fallback`, above `max` (however far) is `max`
// (a larger page is cut, not refused), anything but decimal digits an error.
QueryParameter<std::size_t> read_limit(std::string_view query, std::size_t fallback, std::size_t max);

// The cursor of a listing (`before`, the id the page ends before): missing or empty is none, anything but an
// id an error.
QueryParameter<std::optional<std::int64_t>> read_before(std::string_view query);

}  // namespace korvel::http
