#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <string_view>
#include <vector>

#include "http/cors.h"
#include "realtime/engine_server.h"

namespace korvel::realtime {

// The Engine.IO servers of one HTTP listener, each under its own path.
class Endpoints {
  public:
    // Browsers may reach these only from the origins `origins` admits.
    explicit Endpoints(const http::CorsPolicy& origins) : origins_(origins) {}
    void add(EngineServer& server) { servers_.push_back(&server); }
    EngineServer* find(std::string_view path) const;

    // Long-polling requests; null when no server owns the path.
    boost::asio::awaitable<std::optional<http::Response>> handle(const http::Request& request) const;
    // Takes over an HTTP connection that asked for a WebSocket; other paths get 404.
    boost::asio::awaitable<void> upgrade(boost::beast::tcp_stream stream, UpgradeRequest request) const;

  private:
    const http::CorsPolicy& origins_;
    std::vector<EngineServer*> servers_;
};

}  // namespace korvel::realtime
