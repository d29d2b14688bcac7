/*
 * Routes HTTP requests and WebSocket upgrades to the Engine.IO server that owns the path, after
 * checking the origin against the CORS policy. Servers are held as plain pointers, so each one
 * added must outlive its use here.
 */
#include "realtime/endpoints.h"

#include "http/error_texts.h"

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;

// Without a '?' find gives npos, and substr then keeps the whole target.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace

EngineServer* Endpoints::find(std::string_view path) const {
    for (auto* server : servers_) {
        // The shorter form simply drops the last character, so a server's path is expected to end
        // in a slash. The first server added wins when two match.
        const std::string_view own = server->path();
        // "/socket.io/" also answers as "/socket.io".
        if (path == own || path == own.substr(0, own.size() - 1)) return server;
    }
    return nullptr;
}

asio::awaitable<std::optional<http::Response>> Endpoints::handle(const http::Request& request) const {
    auto* server = find(request.path());
    if (!server) co_return std::nullopt;
    // Checked after the path, so a request for someone else's path gets null and not a 403 from
    // here.
    if (!origins_.admits(request.header("Origin"), request.header("Host"))) {
        co_return http::error_response(403, http::texts::kOriginNotAllowed);
    }
    co_return co_await server->handle_polling(request);
}

asio::awaitable<void> Endpoints::upgrade(boost::beast::tcp_stream stream, UpgradeRequest request) const {
    const auto header = [&request](boost::beast::http::field name) -> std::optional<std::string_view> {
        auto field = request.find(name);
        if (field == request.end()) return std::nullopt;
        return field->value();
    };
    // Here the origin comes first: a refused origin gets 403 even on a path no server owns.
    if (!origins_.admits(header(boost::beast::http::field::origin),
                         header(boost::beast::http::field::host))) {
        co_await refuse_upgrade(stream, request.version(),
                                http::error_response(403, http::texts::kOriginNotAllowed));
        co_return;
    }
    if (auto* server = find(path_of(request.target()))) {
        co_await server->handle_websocket(std::move(stream), std::move(request));
        co_return;
    }
    co_await refuse_upgrade(stream, request.version(), http::error_response(404, http::texts::kNotFound));
}

}  // namespace korvel::realtime
