/*
 * Sets up the echo behaviour and the short timings that the protocol test suites run against.
 * EchoApplication answers at the Engine.IO level, giving each session its own listener, while
 * install_namespaces() registers the Socket.IO handlers on both namespaces.
 */
#include "realtime/conformance.h"

namespace korvel::realtime::conformance {
namespace {

class EchoListener : public SessionListener {
  public:
    // Held weakly, so the listener does not keep its session alive; a message that finds the
    // session gone is dropped.
    explicit EchoListener(std::weak_ptr<EngineSession> session) : session_(std::move(session)) {}

    void on_message(EnginePacket message) override {
        if (auto session = session_.lock()) session->send({std::move(message)});
    }
    void on_close(std::string_view) override {}

  private:
    std::weak_ptr<EngineSession> session_;
};

void install_echo(Namespace& nsp) {
    // The connect payload is wrapped in an array because emit takes the argument list: it arrives
    // as one argument.
    nsp.on_connection([](Socket& socket) { socket.emit("auth", Json::array({socket.auth()})); });
    nsp.on("message",
           [](Socket& socket, Json args, const Ack&) { socket.emit("message-back", std::move(args)); });
    nsp.on("message-with-ack", [](Socket&, Json args, const Ack& ack) {
        if (ack) ack(std::move(args));
    });
}

}  // namespace

EngineOptions engine_options() {
    EngineOptions options;
    options.ping_interval = std::chrono::milliseconds(300);
    options.ping_timeout = std::chrono::milliseconds(200);
    // A polling POST of exactly this many bytes is still read; one more is answered with 413.
    options.max_payload = 1000000;
    options.frame_spacing = std::chrono::milliseconds(20);
    return options;
}

SocketOptions socket_options() { return SocketOptions{.connect_timeout = std::chrono::milliseconds(1000)}; }

std::shared_ptr<SessionListener> EchoApplication::on_open(const std::shared_ptr<EngineSession>& session) {
    return std::make_shared<EchoListener>(session);
}

void install_namespaces(SocketServer& server) {
    install_echo(server.of("/"));
    install_echo(server.of("/custom"));
}

}  // namespace korvel::realtime::conformance
