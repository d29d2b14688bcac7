/*
 * Turns a Range header and a file size into an answer that describes which bytes to stream. The
 * header is first parsed into one of three outcomes, and file_response maps these to 200, 206 or
 * 416. Only the path and the slice go into the response; the file isn't opened here, so the
 * caller's size must be right.
 */
#include "http/file_response.h"

#include <charconv>
#include <string>

#include "http/error_texts.h"
#include "util/text.h"

namespace korvel::http {
namespace {

std::optional<std::uint64_t> number(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits must fill the whole text: "12x", a sign or a value beyond 64 bits gives nullopt,
    // which callers treat as a malformed header.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

std::variant<WholeFile, ByteRange, Unsatisfiable> requested_range(std::optional<std::string_view> header,
                                                                  std::uint64_t size) {
    constexpr std::string_view kUnit = "bytes=";
    if (!header) return WholeFile{};
    const auto value = text::trim(*header);
    if (!value.starts_with(kUnit)) return WholeFile{};
    const auto spec = text::trim(value.substr(kUnit.size()));
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return WholeFile{};
    const auto first_text = text::trim(spec.substr(0, dash));
    const auto last_text = text::trim(spec.substr(dash + 1));

    if (first_text.empty()) {  // "-n": the last n bytes
        const auto suffix = number(last_text);
        if (!suffix) return WholeFile{};
        if (*suffix == 0 || size == 0) return Unsatisfiable{};
        // A suffix longer than the file means all of it: "-500" of 200 bytes gives first 0, length
        // 200.
        const auto length = std::min(*suffix, size);
        return ByteRange{size - length, length};
    }
    const auto first = number(first_text);
    if (!first) return WholeFile{};
    // An empty file would wrap size - 1 around to a huge number; it ends as Unsatisfiable below.
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!last_text.empty()) {
        const auto asked = number(last_text);
        if (!asked || *asked < *first) return WholeFile{};
        // Range ends are inclusive and capped at the last byte: "500-2000" of 1000 bytes gives
        // last 999, length 500.
        last = std::min(*asked, last);
    }
    // Past this check first is at most last, so the subtraction can't wrap.
    if (*first >= size) return Unsatisfiable{};
    return ByteRange{*first, last - *first + 1};
}

Response file_response(const std::filesystem::path& file, std::uint64_t size, std::string_view content_type,
                       std::optional<std::string_view> range_header) {
    const auto range = requested_range(range_header, size);
    if (std::holds_alternative<Unsatisfiable>(range)) {
        auto refused = error_response(416, texts::kRangeNotSatisfiable);
        // The "*" form carries the real size, from which a client can correct its range.
        refused.set_header("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    Response response;
    response.set_header("Content-Type", std::string(content_type));
    response.set_header("Accept-Ranges", "bytes");
    if (const auto* part = std::get_if<ByteRange>(&range)) {
        response.status = 206;
        // Content-Range names the last byte, not the length; a ByteRange has at least one byte, so
        // the - 1 holds.
        response.set_header("Content-Range", "bytes " + std::to_string(part->first) + "-" +
                                                 std::to_string(part->first + part->length - 1) + "/" +
                                                 std::to_string(size));
        response.file = FileSlice{file, part->first, part->length};
    } else {
        response.file = FileSlice{file, 0, size};
    }
    return response;
}

}  // namespace korvel::http
