/*
 * Reads single parameters out of a raw query string. `query_value` splits on "&" and "=" before
 * `decode` undoes the escapes, so an escaped separator (%26, %3D) stays part of its name or value.
 * `read_limit` and `read_before` build on it and treat a badly escaped value like a missing one.
 */
#include "http/query.h"

#include <charconv>

#include "http/error_texts.h"
#include "util/text.h"

namespace korvel::http {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: "%4" is refused, while "%41" gives 4 * 16 + 1
            // = 65, the letter A.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hex_digit(text[i + 1]);
            const int low = hex_digit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const auto next = query.find('&');
        const auto pair = query.substr(0, next);
        query = next == std::string_view::npos ? std::string_view{} : query.substr(next + 1);
        const auto equals = pair.find('=');
        const auto key = decode(pair.substr(0, equals));
        // A badly escaped name decodes to nothing, which equals no name, so only that pair is
        // skipped.
        if (key != name) continue;
        // The first match decides, even when its value is badly escaped; a name without "=" has an
        // empty value.
        return equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1));
    }
    return std::nullopt;
}

QueryParameter<std::size_t> read_limit(std::string_view query, std::size_t fallback, std::size_t max) {
    const auto text = query_value(query, "limit");
    if (!text || text->empty()) return {fallback, std::nullopt};
    const auto* const last = text->data() + text->size();
    std::uint64_t limit = 0;
    // `from_chars` stops at the first character that is not a digit, so "12a" leaves `end` short
    // of `last`. With a `max` of 100, "250" gives 100, and so does a run of 30 digits, which sets
    // result_out_of_range.
    const auto [end, error] = std::from_chars(text->data(), last, limit);
    // Digits too many for any number are still a number, and more than `max`.
    if (end != last || error == std::errc::invalid_argument) return {fallback, texts::kInvalidLimit};
    if (error == std::errc::result_out_of_range || limit > max) return {max, std::nullopt};
    if (limit == 0) return {fallback, std::nullopt};
    return {static_cast<std::size_t>(limit), std::nullopt};
}

QueryParameter<std::optional<std::int64_t>> read_before(std::string_view query) {
    const auto text = query_value(query, "before");
    if (!text || text->empty()) return {};
    auto id = text::parse_id(*text);
    if (!id) return {std::nullopt, texts::kInvalidId};
    return {id, std::nullopt};
}

}  // namespace korvel::http
