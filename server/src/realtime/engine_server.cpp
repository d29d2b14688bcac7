/*
 * Serves the HTTP side of Engine.IO: it validates the query, opens or finds the session, and
 * passes polling bodies or a raw WebSocket connection to it. A request without a sid starts a
 * session; one with a sid continues it by polling or upgrades it to a WebSocket. Sessions live in
 * a map guarded by the mutex and are removed through a callback given to each one. Requests that
 * fail a check are answered with a JSON error code, for upgrades before the WebSocket handshake is
 * accepted.
 */
#include "realtime/engine_server.h"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "util/sodium.h"

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using asio::use_awaitable;

// The error codes and texts every Engine.IO client knows.
enum class EngineError {
    // These numbers are sent to clients as "code", so they must not be renumbered.
    UnknownTransport = 0,
    UnknownSession = 1,
    BadHandshakeMethod = 2,
    BadRequest = 3,
    UnsupportedVersion = 5
};

std::string_view error_text(EngineError error) {
    switch (error) {
        case EngineError::UnknownTransport:
            return "Transport unknown";
        case EngineError::UnknownSession:
            return "Session ID unknown";
        case EngineError::BadHandshakeMethod:
            return "Bad handshake method";
        case EngineError::BadRequest:
            return "Bad request";
        case EngineError::UnsupportedVersion:
            return "Unsupported protocol version";
    }
    return "Bad request";
}

// An unknown session, for example, gives status 400 with code 1 and "Session ID unknown".
http::Response engine_error(EngineError error, int status = 400) {
    return http::json_response(
        status, nlohmann::json{{"code", static_cast<int>(error)}, {"message", error_text(error)}});
}

http::Response text_response(std::string body, std::string content_type) {
    http::Response response;
    response.body = std::move(body);
    response.set_header("Content-Type", std::move(content_type));
    // A client polls the same address again and again; a cached answer would replay old packets.
    response.set_header("Cache-Control", "no-store");
    return response;
}

// An absent parameter and an empty one look the same here: both are empty strings.
struct EngineQuery {
    std::string eio;
    std::string transport;
    std::string sid;
};

// Splits "EIO=4&transport=polling" at each '&' and then at the first '='. Values are taken as they
// stand, without percent-decoding; a name without '=' gets an empty value, and the last of several
// equal names wins.
EngineQuery parse_query(std::string_view query) {
    EngineQuery parsed;
    while (!query.empty()) {
        const auto end = query.find('&');
        const auto pair = query.substr(0, end);
        const auto equals = pair.find('=');
        const auto name = pair.substr(0, equals);
        const auto value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        if (name == "EIO") parsed.eio = value;
        if (name == "transport") parsed.transport = value;
        if (name == "sid") parsed.sid = value;
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return parsed;
}

// Null when the query names this protocol version and the expected transport.
std::optional<EngineError> check_query(const EngineQuery& query, std::string_view transport) {
    if (query.eio != "4") return EngineError::UnsupportedVersion;
    if (query.transport != "polling" && query.transport != "websocket") return EngineError::UnknownTransport;
    // A known transport on the wrong kind of request, such as transport=websocket on a plain GET,
    // is a bad request and not an unknown transport.
    if (query.transport != transport) return EngineError::BadRequest;
    return std::nullopt;
}

}  // namespace

asio::awaitable<void> refuse_upgrade(beast::tcp_stream& stream, unsigned version, http::Response answer) {
    bhttp::response<bhttp::string_body> message{static_cast<bhttp::status>(answer.status), version};
    for (auto& [name, value] : answer.headers) message.set(name, std::move(value));
    message.body() = std::move(answer.body);
    message.keep_alive(false);
    // Sets Content-Length from the body, so it has to follow the body's assignment.
    message.prepare_payload();
    // The connection ends here either way, so a failed write or shutdown changes nothing.
    boost::system::error_code ignored;
    co_await bhttp::async_write(stream, message, asio::redirect_error(use_awaitable, ignored));
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

std::string random_id() {
    accounts::ensure_sodium();
    // 88 random bits: unguessable, and short enough (15 characters) to be kept inside a std::string.
    unsigned char bytes[11];
    randombytes_buf(bytes, sizeof bytes);
    // Eleven bytes need 15 characters and a NUL, which ends the string built on return.
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

EngineServer::EngineServer(asio::io_context& io, std::string path, EngineOptions options,
                           EngineApplication& application)
    : io_(io), path_(std::move(path)), options_(options), application_(application) {}

EngineServer::~EngineServer() {
    std::lock_guard lock(mutex_);
    // abandon() must not run the callback from open_session() on this thread: it would lock the
    // same mutex and erase from the map being walked.
    for (auto& [id, session] : sessions_) session->abandon();
}

std::shared_ptr<EngineSession> EngineServer::open_session(asio::any_io_executor strand) {
    // The callback takes the mutex itself, so it must not be called by code that holds it. It also
    // captures this server, which therefore has to exist whenever it runs.
    auto session = std::make_shared<EngineSession>(strand, options_.sid_prefix + random_id(), options_,
                                                   [this](const std::string& id) {
                                                       std::lock_guard lock(mutex_);
                                                       sessions_.erase(id);
                                                   });
    std::lock_guard lock(mutex_);
    sessions_.emplace(session->id(), session);
    return session;
}

std::shared_ptr<EngineSession> EngineServer::find(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(id);
    // The returned pointer shares ownership, so the session outlives the lock even if it is erased
    // from the map meanwhile.
    return it == sessions_.end() ? nullptr : it->second;
}

asio::awaitable<http::Response> EngineServer::handle_polling(const http::Request& request) {
    const auto query = parse_query(request.query());
    if (auto error = check_query(query, "polling")) co_return engine_error(*error);

    if (query.sid.empty()) {
        if (request.method != "GET") co_return engine_error(EngineError::BadHandshakeMethod);
        // A polling session has no connection of its own to run on, so it gets a fresh strand.
        auto session = open_session(asio::make_strand(io_));
        session->start(application_.on_open(session));
        // The open packet is the body of this very response and does not pass through the
        // session's send().
        co_return text_response(encode_payload({{EngineType::Open, session->open_packet_data(false), false}}),
                                "text/plain; charset=UTF-8");
    }

    auto session = find(query.sid);
    // A session that no longer takes polling is answered as if its id were unknown.
    if (!session || !session->accepts_polling()) co_return engine_error(EngineError::UnknownSession);
    if (request.method == "GET") {
        auto payload = co_await session->poll();
        if (!payload) co_return engine_error(EngineError::BadRequest);
        co_return text_response(std::move(*payload), "text/plain; charset=UTF-8");
    }
    if (request.method == "POST") {
        // A body of exactly max_payload bytes passes. A longer one also closes the session, not
        // just this request.
        if (request.body.size() > options_.max_payload) {
            session->close("transport error");
            co_return engine_error(EngineError::BadRequest, 413);
        }
        if (!session->receive_payload(request.body)) co_return engine_error(EngineError::BadRequest);
        co_return text_response("ok", "text/html");
    }
    co_return engine_error(EngineError::BadRequest);
}

asio::awaitable<void> EngineServer::handle_websocket(beast::tcp_stream stream, UpgradeRequest request) {
    const std::string_view target = request.target();
    const auto mark = target.find('?');
    // parse_query() copies the values into strings, so they do not depend on the request that is
    // moved about later.
    const auto query =
        parse_query(mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1));
    // From here to the handshake a refusal can still be a plain HTTP answer; once accepted, only
    // WebSocket frames can be sent.
    if (auto error = check_query(query, "websocket")) {
        co_await refuse_upgrade(stream, request.version(), engine_error(*error));
        co_return;
    }
    std::shared_ptr<EngineSession> upgrading;
    bool already_upgraded = false;
    if (!query.sid.empty()) {
        upgrading = find(query.sid);
        if (!upgrading) {
            co_await refuse_upgrade(stream, request.version(), engine_error(EngineError::UnknownSession));
            co_return;
        }
        // A second WebSocket for a session that has one is not an HTTP error: clients expect the
        // handshake to succeed and the connection to be closed at once.
        already_upgraded = !upgrading->can_upgrade();
    }

    // Beast answers the handshake; the frames that follow are the session's own.
    websocket::stream<beast::tcp_stream> handshake(std::move(stream));
    // The limit covers the handshake only and is lifted afterwards, since a session may stay quiet
    // for longer.
    beast::get_lowest_layer(handshake).expires_after(std::chrono::seconds(30));
    boost::system::error_code error;
    // The upgrade request has been read already, so it is passed in and Beast does not wait for
    // another.
    co_await handshake.async_accept(request, asio::redirect_error(use_awaitable, error));
    if (error) co_return;
    beast::get_lowest_layer(handshake).expires_never();
    if (already_upgraded) {
        co_await handshake.async_close(websocket::close_code::normal,
                                       asio::redirect_error(use_awaitable, error));
        co_return;
    }
    // Takes the bare TCP socket out from under Beast's WebSocket stream, which is then dropped
    // with the coroutine.
    auto socket = std::make_shared<TcpSocket>(handshake.next_layer().release_socket());

    // The connection is served by completion handlers from here on: nothing of the handshake stays with it.
    if (upgrading) {
        upgrading->serve_websocket(socket, true);
        co_return;
    }
    // The session runs on its socket's executor, where a polling session gets a new strand.
    auto session = open_session(socket->get_executor());
    // Queued before on_open() runs, so that packets the application sends while opening come after
    // the open packet.
    session->send({{EngineType::Open, session->open_packet_data(true), false}});
    session->start(application_.on_open(session));
    session->serve_websocket(socket, false);
}

}  // namespace korvel::realtime
