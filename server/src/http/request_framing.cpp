/*
 * Sets the parser's limits in two steps and answers what a header says about its body.
 * `apply_header_limit` belongs before any reading and `admit_body` between header and body, since
 * until then the body limit is the largest possible number.
 */
#include "http/request_framing.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <limits>

#include "util/text.h"

namespace korvel::http {

namespace bhttp = boost::beast::http;

void apply_header_limit(RequestParser& parser, const ParserLimits& limits) {
    parser.header_limit(static_cast<std::uint32_t>(limits.header_bytes));
    // (An empty limit would compare below every length.)
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

bool admit_body(RequestParser& parser, std::size_t limit) {
    const auto declared = parser.content_length();
    // A declared length equal to the limit still passes.
    if (declared && *declared > limit) return false;
    parser.body_limit(limit);
    return true;
}

bool announces_body(const RequestParser& parser) {
    return parser.chunked() || parser.content_length().value_or(0) > 0;
}

std::size_t read_buffer_limit(const ParserLimits& limits) { return limits.header_bytes; }

bool has_unframed_body(const RequestParser::value_type& header) {
    // Several Transfer-Encoding fields make one list, in order.
    const auto [first, end] = header.equal_range(bhttp::field::transfer_encoding);
    if (first == end) return false;
    // Keeps the final coding across all the fields: "gzip, chunked" is framed, "chunked, gzip" is
    // not. Fields that list no coding leave it empty, which counts as unframed too.
    std::string_view last;
    for (auto field = first; field != end; ++field) {
        for (const auto coding : bhttp::token_list(field->value())) last = coding;
    }
    return !text::iequals(last, "chunked");
}

}  // namespace korvel::http
