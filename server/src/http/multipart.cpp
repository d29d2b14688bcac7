/*
 * Finds one form field in a multipart/form-data body that is held whole in memory.
 * `multipart_boundary` takes the boundary from the Content-Type, and `find_form_field` walks the
 * parts with it, asking `disposition_name` for the field name of each. The result is an offset and
 * a length into the body, so no content is copied.
 */
#include "http/multipart.h"

#include "util/text.h"

namespace korvel::http {
namespace {

// The value of `name="..."` in a Content-Disposition header.
std::optional<std::string_view> disposition_name(std::string_view headers) {
    std::size_t line_start = 0;
    while (line_start < headers.size()) {
        auto line_end = headers.find("\r\n", line_start);
        if (line_end == std::string_view::npos) line_end = headers.size();
        const auto line = headers.substr(line_start, line_end - line_start);
        // Skips the CRLF; after a last line without one this lands past the end, which stops the
        // loop.
        line_start = line_end + 2;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos ||
            !text::iequals(text::trim(line.substr(0, colon)), "content-disposition")) {
            continue;
        }
        auto params = line.substr(colon + 1);
        while (!params.empty()) {
            const auto next = params.find(';');
            const auto param = text::trim(params.substr(0, next));
            params = next == std::string_view::npos ? std::string_view{} : params.substr(next + 1);
            // `name=""` is the shortest match, at 7 characters; the size check keeps a lone
            // `name="` from wrapping the length below. `filename="..."` does not start with
            // `name="`, so it is passed over.
            if (param.size() >= 7 && param.starts_with("name=\"") && param.ends_with('"')) {
                return param.substr(6, param.size() - 7);
            }
        }
        // Only the first Content-Disposition line of a part counts.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> multipart_boundary(std::string_view content_type) {
    const auto semicolon = content_type.find(';');
    if (semicolon == std::string_view::npos ||
        !text::iequals(text::trim(content_type.substr(0, semicolon)), "multipart/form-data")) {
        return std::nullopt;
    }
    auto params = content_type.substr(semicolon + 1);
    while (!params.empty()) {
        const auto next = params.find(';');
        auto param = text::trim(params.substr(0, next));
        params = next == std::string_view::npos ? std::string_view{} : params.substr(next + 1);
        if (param.size() > 9 && text::iequals(param.substr(0, 9), "boundary=")) {
            auto value = param.substr(9);
            // Quotes are not part of the boundary, so they go before the length is checked.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            // RFC 2046: 1 to 70 characters.
            if (value.empty() || value.size() > 70) return std::nullopt;
            return std::string(value);
        }
    }
    return std::nullopt;
}

std::optional<PartSpan> find_form_field(std::string_view body, std::string_view boundary,
                                        std::string_view name) {
    const std::string delimiter = "--" + std::string(boundary);
    auto position = body.find(delimiter);
    if (position == std::string_view::npos) return std::nullopt;
    for (;;) {
        // `position` is at the start of a delimiter on each pass: with the boundary "ab" that is
        // "--ab", and 4 bytes are skipped.
        position += delimiter.size();
        if (body.substr(position, 2) == "--") return std::nullopt;  // the closing delimiter
        if (body.substr(position, 2) != "\r\n") return std::nullopt;
        const auto headers_start = position + 2;
        const auto headers_end = body.find("\r\n\r\n", headers_start);
        if (headers_end == std::string_view::npos) return std::nullopt;
        const auto content_start = headers_end + 4;
        // The CRLF before a delimiter belongs to the delimiter, so it stays out of the content; an
        // empty field gives `next == content_start` and length 0. A part with no delimiter after
        // it was cut short and yields nothing.
        const auto next = body.find("\r\n" + delimiter, content_start);
        if (next == std::string_view::npos) return std::nullopt;
        if (disposition_name(body.substr(headers_start, headers_end - headers_start + 2)) == name) {
            return PartSpan{content_start, next - content_start};
        }
        // Steps over the CRLF so that `position` is at the "--" again.
        position = next + 2;
    }
}

}  // namespace korvel::http
