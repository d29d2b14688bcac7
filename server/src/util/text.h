#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::text {

std::string_view trim(std::string_view value);
std::string ascii_lower(std::string_view value);
bool iequals(std::string_view a, std::string_view b);

// E-mail addresses are compared trimmed and lower-cased; only ASCII letters change case.
std::string normalize_email(std::string_view email);

// A record id as the service writes it: decimal digits without sign or leading zeros, at most 18 of them (any
// id, and no overflow).
std::optional<std::int64_t> parse_id(std::string_view value);

// Whether `value` is well-formed UTF-8 without a NUL: text a database column can take.
bool is_storable_text(std::string_view value);

// `value` without the invisible controls that reorder the text shown around them (embeddings, overrides,
// isolates and direction marks), so a name such as "fatura\u202Efdp.exe" shows what it really ends with.
std::string without_bidi_controls(std::string_view value);

}  // namespace korvel::text
