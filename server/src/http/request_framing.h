#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>

namespace korvel::http {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

struct ParserLimits {
    std::size_t header_bytes;
    std::size_t body_bytes;
};

// A parser that refuses headers past the limit. Its body limit is set once the header tells the route
// (`admit_body`): the parser would otherwise weigh a declared length against its default while reading the
// header.
void apply_header_limit(RequestParser& parser, const ParserLimits& limits);

// Sets the body limit of a parser whose header is read; false when the declared length is already past it
// (a chunked body is checked as it arrives).
bool admit_body(RequestParser& parser, std::size_t limit);

// Whether a request whose header is read has body bytes still to come (a length above zero, or chunks).
bool announces_body(const RequestParser& parser);

// How many unparsed bytes a connection may hold: a header, a chunk header or a trailer, each at most the
// header limit. The parser applies no limit to trailers, so this bound is what keeps a trailer from growing
// without end (a single field of 64 KiB makes the field store throw).
std::size_t read_buffer_limit(const ParserLimits& limits);

// A Transfer-Encoding whose last coding is not "chunked" leaves the body's length unknown; such a request
// must be refused and its connection closed, or its body would be read as the next request.
bool has_unframed_body(const RequestParser::value_type& header);

}  // namespace korvel::http
