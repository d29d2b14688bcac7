#include "http/server.h"

#include <spdlog/spdlog.h>

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "http/accept_backoff.h"
#include "http/error_texts.h"
#include "http/request_framing.h"

namespace korvel::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using asio::use_awaitable;

using BeastRequest = bhttp::request<bhttp::string_body>;
using BeastResponse = bhttp::response<bhttp::string_body>;

Endpoint endpoint_of(const asio::ip::tcp::endpoint& endpoint) {
    return {endpoint.address().to_string(), endpoint.port()};
}

Request to_request(BeastRequest& message, const ConnectionEnds& ends) {
    Request request;
    request.peer = ends.peer;
    request.local = ends.local;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    request.body = std::move(message.body());
    return request;
}

BeastResponse to_beast(Response&& response, unsigned version, bool keep_alive) {
    BeastResponse message{static_cast<bhttp::status>(response.status), version};
    message.set(bhttp::field::server, "korvel-server");
    for (auto& [name, value] : response.headers) message.set(name, std::move(value));
    message.body() = std::move(response.body);
    message.keep_alive(keep_alive);
    message.prepare_payload();
    return message;
}

// The answer to a request that could not be read whole; the connection is closed after it.
std::optional<Response> answer_to_read_error(const beast::error_code& error) {
    if (error == bhttp::error::body_limit) return error_response(413, texts::kBodyTooLarge);
    if (error == bhttp::error::header_limit || error == bhttp::error::buffer_overflow) {
        return error_response(431, texts::kHeadersTooLarge);
    }
    if (error.category() == bhttp::make_error_code(bhttp::error::end_of_stream).category() &&
        error != bhttp::error::end_of_stream && error != bhttp::error::partial_message) {
        return error_response(400, texts::kBadRequest);
    }
    return std::nullopt;
}

}  // namespace

HttpServer::HttpServer(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint, ServerLimits limits)
    : io_(io), acceptor_(io, endpoint), limits_(limits) {}

void HttpServer::start(RequestHandler handler, ResponseDecorator decorate) {
    handler_ = std::move(handler);
    decorate_ = std::move(decorate);
    asio::co_spawn(io_, accept_loop(), asio::detached);
}

void HttpServer::stop() {
    beast::error_code ignored;
    acceptor_.close(ignored);
}

asio::awaitable<void> HttpServer::accept_loop() {
    AcceptBackoff backoff;
    asio::steady_timer pause(io_);
    while (acceptor_.is_open()) {
        beast::error_code error;
        auto socket = co_await acceptor_.async_accept(asio::any_io_executor(asio::make_strand(io_)),
                                                      asio::redirect_error(use_awaitable, error));
        if (error == asio::error::operation_aborted) break;
        if (error) {
            // Out of descriptors or memory, accepting again at once fails again at once: wait, and say so
            // once in a while rather than on every try.
            const auto wait = backoff.failed(std::chrono::steady_clock::now());
            if (wait.report) {
                spdlog::warn("accept failed: {} ({} times since the last report)", error.message(),
                             wait.failures);
            }
            pause.expires_after(wait.delay);
            co_await pause.async_wait(asio::redirect_error(use_awaitable, error));
            continue;
        }
        backoff.succeeded();
        // Answers and events are small and written whole: waiting to fill a segment only adds latency.
        socket.set_option(asio::ip::tcp::no_delay(true), error);
        auto executor = socket.get_executor();
        asio::co_spawn(executor, serve(std::move(socket)), asio::detached);
    }
}

asio::awaitable<void> HttpServer::serve(asio::ip::tcp::socket socket) {
    beast::error_code error;
    ConnectionEnds ends;
    ends.peer = endpoint_of(socket.remote_endpoint(error));
    ends.local = endpoint_of(socket.local_endpoint(error));
    beast::tcp_stream stream(std::move(socket));
    const ParserLimits parser_limits{limits_.header_bytes, limits_.body_bytes};
    beast::flat_buffer buffer(read_buffer_limit(parser_limits));
    bool refused_midway = false;
    try {
        for (;;) {
            RequestParser parser;
            apply_limits(parser, parser_limits);
            stream.expires_after(limits_.read_timeout);
            co_await bhttp::async_read_header(stream, buffer, parser,
                                              asio::redirect_error(use_awaitable, error));
            if (!error && has_unframed_body(parser.get())) {
                error = bhttp::error::bad_transfer_encoding;
            } else if (!error) {
                if (body_limit_)
                    parser.body_limit(body_limit_(parser.get().method_string(), parser.get().target()));
                co_await bhttp::async_read(stream, buffer, parser,
                                           asio::redirect_error(use_awaitable, error));
            }

            if (!error && upgrade_ && beast::websocket::is_upgrade(parser.get())) {
                // The upgraded connection lives on its own, so this request's buffers go now.
                stream.expires_never();
                auto executor = stream.get_executor();
                asio::co_spawn(executor, upgrade_(std::move(stream), parser.release()), asio::detached);
                co_return;
            }
            Response response;
            Request request;
            bool keep_alive = false;
            unsigned version = 11;
            if (error) {
                auto answer = answer_to_read_error(error);
                if (!answer) break;
                refused_midway = true;
                // Whatever part of the header arrived still tells where the request came from (CORS).
                request = to_request(parser.get(), ends);
                response = std::move(*answer);
            } else {
                auto& message = parser.get();
                keep_alive = message.keep_alive();
                version = message.version();
                request = to_request(message, ends);
                response = co_await handler_(request);
            }
            decorate_(request, response);

            const bool head_only = request.method == "HEAD";
            BeastResponse message = to_beast(std::move(response), version, keep_alive);
            stream.expires_after(limits_.write_timeout);
            if (head_only) {
                bhttp::response_serializer<bhttp::string_body> serializer(message);
                co_await bhttp::async_write_header(stream, serializer,
                                                   asio::redirect_error(use_awaitable, error));
            } else {
                co_await bhttp::async_write(stream, message, asio::redirect_error(use_awaitable, error));
            }
            if (error || !keep_alive) break;
        }
    } catch (const std::exception& failure) {
        spdlog::error("connection failed: {}", failure.what());
    }
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, error);
    // The client may still be sending the request that was refused: reading it off (for a bounded time and
    // amount) before closing keeps the kernel from resetting the connection and losing the answer.
    if (refused_midway) co_await drain(stream);
}

asio::awaitable<void> HttpServer::drain(beast::tcp_stream& stream) {
    constexpr std::size_t kMaxDrainedBytes = 16 * 1024 * 1024;
    std::array<char, 4096> sink;
    std::size_t drained = 0;
    stream.expires_after(limits_.read_timeout);
    while (drained < kMaxDrainedBytes) {
        beast::error_code error;
        drained +=
            co_await stream.async_read_some(asio::buffer(sink), asio::redirect_error(use_awaitable, error));
        if (error) break;
    }
}

}  // namespace korvel::http
