// Feeds arbitrary bytes to the request parser the way a connection does: through a read buffer of the
// connection's size limit, in pieces, with the service's header and body limits and its framing checks.
// Any exception here would escape a connection's read and end the process.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "http/request_framing.h"

namespace {

namespace beast = boost::beast;
using namespace korvel::http;

constexpr ParserLimits kLimits{16 * 1024, 64 * 1024};

// One connection's worth of requests, arriving `piece` bytes at a time.
void parse_connection(std::string_view input, std::size_t piece) {
    beast::flat_buffer buffer(read_buffer_limit(kLimits));
    // Moves the next piece into the buffer; false when the input is over or the buffer is full (the
    // connection then answers 431 and closes).
    const auto arrive = [&] {
        const auto size = std::min({piece, input.size(), buffer.max_size() - buffer.size()});
        if (size == 0) return false;
        auto space = buffer.prepare(size);
        std::memcpy(space.data(), input.data(), size);
        buffer.commit(size);
        input.remove_prefix(size);
        return true;
    };
    for (;;) {
        RequestParser parser;
        apply_header_limit(parser, kLimits);
        bool header_checked = false;
        while (!parser.is_done()) {
            if (buffer.size() == 0 && !arrive()) return;
            beast::error_code error;
            buffer.consume(parser.put(buffer.data(), error));
            if (error == beast::http::error::need_more) {
                if (!arrive()) return;
                continue;
            }
            if (error) return;  // the connection answers 400, 413 or 431 and closes
            if (!header_checked && parser.is_header_done()) {
                header_checked = true;
                if (has_unframed_body(parser.get()) || !admit_body(parser, kLimits.body_bytes)) return;
            }
        }
        if (!parser.get().keep_alive()) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    parse_connection(input, 4096);
    parse_connection(input, 7);
    return 0;
}
