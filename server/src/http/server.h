#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "http/message.h"
#include "http/request_framing.h"

namespace korvel::http {

using RequestHandler = std::function<boost::asio::awaitable<Response>(const Request&)>;
// Applied to every answer the server writes, including the ones it makes itself (body too large, bad
// request).
using ResponseDecorator = std::function<void(const Request&, Response&)>;

// How a request's body is read: into memory, or (uploads) into a file in the spool folder; at most `limit`
// bytes either way.
struct BodyPlan {
    std::size_t limit = 0;
    bool spool = false;
};

// What the service decides from a request's head alone, before any of its body is read: answer at once (a
// refusal — a missing session, a spent upload address — or anything that needs no body), or read the body as
// planned and answer through `respond`. Refusing first means a caller without the right costs no body read,
// however large a body it announces.
struct Admission {
    std::optional<Response> answer;
    BodyPlan plan;
    RequestHandler respond;

    static Admission answer_now(Response response) { return {std::move(response), {}, {}}; }
    static Admission read(BodyPlan plan, RequestHandler respond) {
        return {std::nullopt, plan, std::move(respond)};
    }
};
using Admitter = std::function<boost::asio::awaitable<Admission>(const Request& head)>;

// Takes over a connection whose request asked to switch to WebSocket; the stream is its own from then on.
using UpgradeHandler = std::function<boost::asio::awaitable<void>(
    boost::beast::tcp_stream, boost::beast::http::request<boost::beast::http::string_body>)>;

struct ServerLimits {
    std::size_t body_bytes = 1024 * 1024;
    std::size_t header_bytes = 16 * 1024;
    // How long one request may take to arrive, and how long an idle kept-alive connection stays open.
    std::chrono::seconds read_timeout{30};
    std::chrono::seconds write_timeout{30};
};

// HTTP/1.1 with keep-alive. Each connection is one coroutine on its own strand; the io_context may run on any
// number of threads. The handler may suspend (for blocking work moved elsewhere, or to wait for events).
class HttpServer {
  public:
    // Binds at once, so the address (a port picked by the system, too) is known before serving.
    HttpServer(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
               ServerLimits limits = {});

    boost::asio::ip::tcp::endpoint local_endpoint() const { return acceptor_.local_endpoint(); }
    void set_upgrade_handler(UpgradeHandler upgrade) { upgrade_ = std::move(upgrade); }
    // Where spooled bodies are written; the system's temporary folder unless set.
    void set_spool_folder(std::filesystem::path folder) { spool_folder_ = std::move(folder); }
    void start(Admitter admit, ResponseDecorator decorate);
    void stop();

  private:
    boost::asio::awaitable<void> accept_loop();
    boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket);
    boost::asio::awaitable<void> read_body(boost::beast::tcp_stream& stream,
                                           boost::beast::flat_buffer& buffer, RequestParser& parser,
                                           const BodyPlan& plan, Request& request,
                                           boost::beast::error_code& error);
    boost::asio::awaitable<void> drain(boost::beast::tcp_stream& stream);
    boost::asio::awaitable<void> write_file(boost::beast::tcp_stream& stream, Response&& response,
                                            unsigned version, bool keep_alive, bool head_only,
                                            boost::beast::error_code& error);

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    Admitter admit_;
    ResponseDecorator decorate_;
    UpgradeHandler upgrade_;
    std::filesystem::path spool_folder_ = std::filesystem::temp_directory_path();
    ServerLimits limits_;
};

}  // namespace korvel::http
