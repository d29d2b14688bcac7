#pragma once

#include "realtime/engine_server.h"
#include "realtime/socket_server.h"

// The behaviour the public Engine.IO and Socket.IO protocol test suites expect from the server they check.
namespace korvel::realtime::conformance {

EngineOptions engine_options();
SocketOptions socket_options();

// Echoes every message back, text as text and binary as binary.
class EchoApplication : public EngineApplication {
  public:
    std::shared_ptr<SessionListener> on_open(const std::shared_ptr<EngineSession>& session) override;
};

// "/" and "/custom": each socket is sent "auth" with its connect payload; "message" comes back as
// "message-back" and "message-with-ack" is acknowledged, both with the same arguments.
void install_namespaces(SocketServer& server);

}  // namespace korvel::realtime::conformance
