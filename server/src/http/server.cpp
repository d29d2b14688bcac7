#include "http/server.h"

#include <sodium.h>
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
#include "util/sodium.h"
#include "util/text.h"

namespace korvel::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using asio::use_awaitable;

using BeastRequest = bhttp::request<bhttp::string_body>;
using BeastResponse = bhttp::response<bhttp::string_body>;

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

Endpoint endpoint_of(const asio::ip::tcp::endpoint& endpoint) {
    return {endpoint.address().to_string(), endpoint.port()};
}

// The request line and headers; the body is filled in once read.
Request head_of(const bhttp::request_header<>& message, const ConnectionEnds& ends) {
    Request request;
    request.peer = ends.peer;
    request.local = ends.local;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return request;
}

bool expects_continue(const bhttp::request_header<>& message) {
    const auto expect = message[bhttp::field::expect];
    return message.version() >= 11 && text::iequals(text::trim(expect), "100-continue");
}

// A name no other spooled body has, so that nothing can guess or reuse it.
std::string spool_name() {
    accounts::ensure_sodium();
    std::array<unsigned char, 16> random;
    randombytes_buf(random.data(), random.size());
    std::string name = "upload-";
    for (const auto byte : random) {
        constexpr std::string_view kHex = "0123456789abcdef";
        name.push_back(kHex[byte >> 4]);
        name.push_back(kHex[byte & 15]);
    }
    return name;
}

// Reads the body into a new file of the spool folder. The file is removed again unless the whole body
// arrived within the limit.
asio::awaitable<std::shared_ptr<const SpooledBody>> read_spooled(beast::tcp_stream& stream,
                                                                 beast::flat_buffer& buffer,
                                                                 RequestParser& parser, std::size_t limit,
                                                                 const std::filesystem::path& folder,
                                                                 beast::error_code& error) {
    const auto file = folder / spool_name();
    bhttp::request_parser<bhttp::file_body> spooler(std::move(parser));
    spooler.body_limit(limit);
    spooler.get().body().open(file.c_str(), beast::file_mode::write_new, error);
    if (error) {
        spdlog::error("cannot spool a request body to {}: {}", file.string(), error.message());
        error = boost::system::errc::make_error_code(boost::system::errc::io_error);
        co_return nullptr;
    }
    co_await bhttp::async_read(stream, buffer, spooler, asio::redirect_error(use_awaitable, error));
    spooler.get().body().close();
    std::error_code size_error;
    const auto size = std::filesystem::file_size(file, size_error);
    if (error || size_error) {
        std::filesystem::remove(file, size_error);
        co_return nullptr;
    }
    co_return std::make_shared<const SpooledBody>(file, size);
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
    // Ours: the body had nowhere to go.
    if (error == boost::system::errc::io_error) return error_response(500, texts::kInternalError);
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

void HttpServer::start(Admitter admit, ResponseDecorator decorate) {
    admit_ = std::move(admit);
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
            apply_header_limit(parser, parser_limits);
            stream.expires_after(limits_.read_timeout);
            co_await bhttp::async_read_header(stream, buffer, parser,
                                              asio::redirect_error(use_awaitable, error));
            // Whatever part of the header arrived still tells where the request came from (CORS).
            Request request = head_of(parser.get(), ends);
            const bool keep_alive = !error && parser.get().keep_alive();
            const unsigned version = error ? 11 : parser.get().version();
            bool spooled = false;
            Admission admission;
            if (!error && has_unframed_body(parser.get())) {
                error = bhttp::error::bad_transfer_encoding;
            } else if (!error) {
                admission = co_await admit_(request);
                spooled = admission.plan.spool;
                if (!admission.answer)
                    co_await read_body(stream, buffer, parser, admission.plan, request, error);
            }

            if (!error && !admission.answer && !spooled && upgrade_ &&
                beast::websocket::is_upgrade(parser.get())) {
                // The upgraded connection lives on its own, so this request's buffers go now.
                stream.expires_never();
                auto executor = stream.get_executor();
                asio::co_spawn(executor, upgrade_(std::move(stream), parser.release()), asio::detached);
                co_return;
            }
            Response response;
            if (error) {
                auto answer = answer_to_read_error(error);
                if (!answer) break;
                refused_midway = true;
                response = std::move(*answer);
            } else if (admission.answer) {
                // The body, if any, was never read: the connection cannot carry another request.
                refused_midway = announces_body(parser);
                response = std::move(*admission.answer);
            } else {
                if (!spooled) request.body = std::move(parser.get().body());
                response = co_await admission.respond(request);
                // The upload's file goes as soon as the handler is done with it, not after the answer is
                // sent.
                request.spooled.reset();
            }
            decorate_(request, response);

            const bool head_only = request.method == "HEAD";
            stream.expires_after(limits_.write_timeout);
            if (response.file) {
                co_await write_file(stream, std::move(response), version, keep_alive && !refused_midway,
                                    head_only, error);
            } else {
                BeastResponse message = to_beast(std::move(response), version, keep_alive && !refused_midway);
                if (head_only) {
                    bhttp::response_serializer<bhttp::string_body> serializer(message);
                    co_await bhttp::async_write_header(stream, serializer,
                                                       asio::redirect_error(use_awaitable, error));
                } else {
                    co_await bhttp::async_write(stream, message, asio::redirect_error(use_awaitable, error));
                }
            }
            if (error || !keep_alive || refused_midway) break;
        }
    } catch (const std::exception& failure) {
        spdlog::error("connection failed: {}", failure.what());
    }
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, error);
    // The client may still be sending the request that was refused: reading it off (for a bounded time and
    // amount) before closing keeps the kernel from resetting the connection and losing the answer.
    if (refused_midway) co_await drain(stream);
}

// Reads an admitted request's body as its plan says: into memory, or into a spooled file.
asio::awaitable<void> HttpServer::read_body(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                            RequestParser& parser, const BodyPlan& plan, Request& request,
                                            beast::error_code& error) {
    if (!admit_body(parser, plan.limit)) {
        error = bhttp::error::body_limit;
        co_return;
    }
    if (expects_continue(parser.get())) {
        co_await asio::async_write(stream, asio::buffer(kContinue),
                                   asio::redirect_error(use_awaitable, error));
        if (error) co_return;
    }
    if (plan.spool) {
        request.spooled = co_await read_spooled(stream, buffer, parser, plan.limit, spool_folder_, error);
    } else {
        co_await bhttp::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, error));
    }
}

// Writes the header, then the file's slice in pieces: a download of any size holds one piece in memory, and
// a slow reader gets the write timeout per piece, not for the whole file. (The pieces are read from the file
// on the I/O thread: reads of the page cache, like any file server's.)
asio::awaitable<void> HttpServer::write_file(beast::tcp_stream& stream, Response&& response, unsigned version,
                                             bool keep_alive, bool head_only, beast::error_code& error) {
    constexpr std::size_t kPiece = 64 * 1024;
    const FileSlice slice = std::move(*response.file);
    beast::file file;
    file.open(slice.file.c_str(), beast::file_mode::scan, error);
    if (!error) file.seek(slice.offset, error);
    if (error) {
        // Gone between the handler's look and now.
        spdlog::warn("cannot send {}: {}", slice.file.string(), error.message());
        error = {};
        BeastResponse missing = to_beast(error_response(404, texts::kNotFound), version, keep_alive);
        co_await bhttp::async_write(stream, missing, asio::redirect_error(use_awaitable, error));
        co_return;
    }

    bhttp::response<bhttp::buffer_body> message{static_cast<bhttp::status>(response.status), version};
    message.set(bhttp::field::server, "korvel-server");
    for (auto& [name, value] : response.headers) message.set(name, std::move(value));
    message.keep_alive(keep_alive);
    message.content_length(slice.length);
    message.body().data = nullptr;
    message.body().more = !head_only && slice.length > 0;
    bhttp::response_serializer<bhttp::buffer_body> serializer(message);
    co_await bhttp::async_write_header(stream, serializer, asio::redirect_error(use_awaitable, error));
    if (error || head_only) co_return;

    std::vector<char> piece(std::min<std::uint64_t>(kPiece, slice.length));
    for (std::uint64_t left = slice.length; left > 0 && !error;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), left));
        const auto got = file.read(piece.data(), wanted, error);
        if (!error && got == 0) error = bhttp::error::partial_message;  // the file shrank: end the connection
        if (error) co_return;
        left -= got;
        message.body().data = piece.data();
        message.body().size = got;
        message.body().more = left > 0;
        stream.expires_after(limits_.write_timeout);
        co_await bhttp::async_write(stream, serializer, asio::redirect_error(use_awaitable, error));
        if (error == bhttp::error::need_buffer) error = {};
    }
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
