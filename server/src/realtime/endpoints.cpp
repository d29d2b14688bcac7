#include "realtime/endpoints.h"

#include "http/error_texts.h"

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace

EngineServer* Endpoints::find(std::string_view path) const {
    for (auto* server : servers_) {
        const std::string_view own = server->path();
        // "/socket.io/" also answers as "/socket.io".
        if (path == own || path == own.substr(0, own.size() - 1)) return server;
    }
    return nullptr;
}

asio::awaitable<std::optional<http::Response>> Endpoints::handle(const http::Request& request) const {
    auto* server = find(request.path());
    if (!server) co_return std::nullopt;
    co_return co_await server->handle_polling(request);
}

asio::awaitable<void> Endpoints::upgrade(boost::beast::tcp_stream stream, UpgradeRequest request) const {
    if (auto* server = find(path_of(request.target()))) {
        co_await server->handle_websocket(std::move(stream), std::move(request));
        co_return;
    }
    co_await refuse_upgrade(stream, request.version(), http::error_response(404, http::texts::kNotFound));
}

}  // namespace korvel::realtime
