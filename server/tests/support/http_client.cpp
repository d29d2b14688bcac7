/*
 * A small blocking HTTP/1.1 client on Boost.Beast. An HttpConnection connects in its constructor,
 * and each send() writes one request and reads the whole response before it returns, so several
 * can follow one another on the same connection. http_request() and post_from() open a connection
 * for a single exchange. Failing to connect, write or read throws, while an HTTP error status is
 * an ordinary result.
 */
#include "support/http_client.h"

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

#include "util/text.h"

namespace korvel::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

std::pair<std::string, std::string> host_and_port(const std::string& base_url) {
    constexpr std::string_view kScheme = "http://";
    if (!base_url.starts_with(kScheme)) throw std::invalid_argument("not an http URL: " + base_url);
    const auto authority = base_url.substr(kScheme.size());
    const auto colon = authority.rfind(':');
    return {authority.substr(0, colon), authority.substr(colon + 1)};
}

}  // namespace

// The name must be in lower case because send() stores the names that way. An absent header reads
// as empty.
std::string HttpResult::header(const std::string& lower_case_name) const {
    auto it = headers.find(lower_case_name);
    return it == headers.end() ? std::string() : it->second;
}

// The stream is built on `io`, so `io` has to be declared first. The buffer lives as long as the
// connection because a read may take in bytes that belong to the next response.
struct HttpConnection::State {
    asio::io_context io;
    beast::tcp_stream stream{io};
    beast::flat_buffer buffer;
    std::string host;
};

HttpConnection::HttpConnection(const std::string& base_url, const std::string& from)
    : state_(std::make_unique<State>()) {
    auto [host, port] = host_and_port(base_url);
    state_->host = host + ":" + port;
    asio::ip::tcp::resolver resolver(state_->io);
    const auto endpoints = resolver.resolve(host, port);
    if (from.empty()) {
        state_->stream.connect(endpoints);
        return;
    }
    auto& socket = state_->stream.socket();
    // Port 0 lets the system choose the local port, and only the address is fixed. It must be
    // bound before connecting, or the system would choose the address too.
    const asio::ip::tcp::endpoint local(asio::ip::make_address(from), 0);
    socket.open(local.protocol());
    socket.bind(local);
    // Tries the first resolved endpoint only, where the branch above tries them in turn.
    socket.connect(*endpoints.begin());
}

HttpConnection::~HttpConnection() {
    // With an error code the shutdown does not throw from a destructor when the server has already
    // closed.
    beast::error_code ignored;
    state_->stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

HttpResult HttpConnection::send(std::string_view method, std::string_view target, std::string_view body,
                                const Headers& headers) {
    bhttp::request<bhttp::string_body> request{bhttp::string_to_verb(method), target, 11};
    request.set(bhttp::field::host, state_->host);
    // Set after the host, so a caller can replace that header too.
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = std::string(body);
    // An empty POST still states a length of 0.
    if (!body.empty() || method == "POST") request.prepare_payload();
    request.keep_alive(true);
    bhttp::write(state_->stream, request);

    bhttp::response_parser<bhttp::string_body> parser;
    // Beast's own default limit is lower. A body above 64 MiB makes the read throw.
    parser.body_limit(64 * 1024 * 1024);
    // An answer to HEAD may state a length but carries no body, and the read would wait for it.
    parser.skip(method == "HEAD");
    bhttp::read(state_->stream, state_->buffer, parser);
    auto& response = parser.get();
    HttpResult result;
    result.status = static_cast<int>(response.result_int());
    for (const auto& field : response) {
        // When a header comes more than once, the last value stays.
        result.headers[text::ascii_lower(field.name_string())] = std::string(field.value());
    }
    result.body = std::move(response.body());
    return result;
}

HttpResult http_request(const std::string& base_url, std::string_view method, std::string_view target,
                        std::string_view body, const Headers& headers) {
    HttpConnection connection(base_url);
    return connection.send(method, target, body, headers);
}

HttpResult post_from(const std::string& from, const std::string& base_url, std::string_view target,
                     const nlohmann::json& body) {
    HttpConnection connection(base_url, from);
    return connection.send("POST", target, body.dump(), {{"Content-Type", "application/json"}});
}

}  // namespace korvel::testing
