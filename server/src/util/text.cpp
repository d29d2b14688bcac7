/*
 * Parses, compares and filters text byte by byte, without the C locale, so results do not depend
 * on the machine's settings. Letter case is handled for ASCII alone, and bytes of longer UTF-8
 * sequences pass through the case functions unchanged. The functions keep no state; trim returns a
 * view into its argument, while the others that return text build a new string.
 */
#include "util/text.h"

#include <algorithm>
#include <cstdint>

namespace korvel::text {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Eighteen nines stay below the largest int64, about 9.22e18, so parse_id needs no overflow test
// in its loop.
constexpr std::size_t kMaxIdDigits = 18;

}  // namespace

std::optional<std::int64_t> parse_id(std::string_view value) {
    // Refusing a leading zero gives each id a single spelling: "42" is read, "042" is not, and
    // neither is "0".
    if (value.empty() || value.size() > kMaxIdDigits || value.front() == '0') return std::nullopt;
    std::int64_t id = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9') return std::nullopt;
        id = id * 10 + (digit - '0');
    }
    return id;
}

std::string_view trim(std::string_view value) {
    while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
    while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
    // Still points into the caller's characters, so it must not outlive them; text of nothing but
    // spaces ends up empty.
    return value;
}

std::string ascii_lower(std::string_view value) {
    std::string out(value);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal, given only the start of `b`, would read
    // past a shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string normalize_email(std::string_view email) { return ascii_lower(trim(email)); }

bool is_storable_text(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size()) {
        const auto lead = static_cast<unsigned char>(value[i]);
        if (lead == 0) return false;
        std::size_t length = 1;
        // Collects the code point: the lead byte gives its top bits and each following byte six
        // more. E2 82 AC starts as 2, becomes 0x82, then 0x20AC, the euro sign.
        std::uint32_t point = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            point = lead & 0x0Fu;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            // Reached by a continuation byte with no lead before it, and by C0 and C1, which could
            // only begin overlong forms.
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > value.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(value[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and points past U+10FFFF.
        if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF)) ||
            (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string without_bidi_controls(std::string_view value) {
    std::string kept;
    kept.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto rest = value.substr(i);
        const bool three = rest.size() >= 3 && static_cast<unsigned char>(rest[0]) == 0xE2;
        // Zero matches none of the ranges below, so a tail shorter than three bytes falls through
        // and is kept.
        const auto second = three ? static_cast<unsigned char>(rest[1]) : 0;
        const auto third = three ? static_cast<unsigned char>(rest[2]) : 0;
        // U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069; and U+061C.
        if ((second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) ||
            (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
            // The loop's own step adds the third byte. For U+202E, stored as E2 80 AE, all three
            // go, and "a", that mark and "b" come out as "ab".
            i += 2;
            continue;
        }
        if (rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == 0xD8 &&
            static_cast<unsigned char>(rest[1]) == 0x9C) {
            i += 1;
            continue;
        }
        kept.push_back(value[i]);
    }
    return kept;
}

}  // namespace korvel::text
