#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "http/message.h"
#include "realtime/engine_session.h"

namespace korvel::realtime {

// The application on top of Engine.IO: told of each new connection, it answers with that connection's
// listener.
class EngineApplication {
  public:
    virtual ~EngineApplication() = default;
    virtual std::shared_ptr<SessionListener> on_open(const std::shared_ptr<EngineSession>& session) = 0;
};

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

// Engine.IO v4 under one path ("/socket.io/"): the handshake, long-polling requests and WebSockets, and the
// table of open connections.
class EngineServer {
  public:
    EngineServer(boost::asio::io_context& io, std::string path, EngineOptions options,
                 EngineApplication& application);
    ~EngineServer();
    EngineServer(const EngineServer&) = delete;
    EngineServer& operator=(const EngineServer&) = delete;

    const std::string& path() const { return path_; }
    const EngineOptions& options() const { return options_; }
    boost::asio::awaitable<http::Response> handle_polling(const http::Request& request);
    boost::asio::awaitable<void> handle_websocket(boost::beast::tcp_stream stream, UpgradeRequest request);

  private:
    // `strand` runs the session's own work: the strand of its WebSocket, or a new one for long-polling.
    std::shared_ptr<EngineSession> open_session(boost::asio::any_io_executor strand);
    std::shared_ptr<EngineSession> find(const std::string& id);

    boost::asio::io_context& io_;
    const std::string path_;
    const EngineOptions options_;
    EngineApplication& application_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<EngineSession>> sessions_;
};

// Answers a WebSocket request with a plain HTTP error and ends the connection.
boost::asio::awaitable<void> refuse_upgrade(boost::beast::tcp_stream& stream, unsigned version,
                                            http::Response answer);

// A random identifier for connections and sockets, safe in URLs.
std::string random_id();

}  // namespace korvel::realtime
