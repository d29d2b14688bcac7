#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "realtime/broker/broker.h"
#include "realtime/engine_server.h"
#include "realtime/socket_packet.h"

// Socket.IO v5 on top of Engine.IO: namespaces, sockets, acknowledgements and rooms.
namespace korvel::realtime {

class Namespace;

// Answers an event the client sent with an acknowledgement id; `args` is the list of answer arguments.
using Ack = std::function<void(Json args)>;

class Socket : public std::enable_shared_from_this<Socket> {
  public:
    Socket(Namespace& nsp, std::shared_ptr<EngineSession> session, Json auth);

    const std::string& id() const { return id_; }
    Namespace& nsp() const { return nsp_; }
    // The connect payload; kept only until the connection handlers have run (it may hold a session token).
    const Json& auth() const { return auth_; }
    // The signed-in user and the name shown for them, set while the connection is admitted.
    std::optional<std::int64_t> user_id() const { return user_id_; }
    void set_user_id(std::int64_t id) { user_id_ = id; }
    const std::string& user_name() const { return user_name_; }
    void set_user_name(std::string name) { user_name_ = std::move(name); }

    // `args` is the list of event arguments; binary values travel as attachments.
    void emit(std::string_view event, Json args, Ack on_ack = {});
    // Joins made while the socket is being admitted take effect as it connects, so it hears nothing before
    // its connection is acknowledged and misses nothing after.
    void join(const std::string& room);
    void leave(const std::string& room);
    bool in_room(const std::string& room) const;
    // Ends this socket from the server's side: the client hears a disconnect of the namespace (and does not
    // come back on its own), the server its disconnect handlers.
    void disconnect();
    // Keeps `resource` while the socket is connected or being admitted; it is let go when the socket leaves.
    void hold(std::shared_ptr<void> resource);

    // --- for the connection
    void send(const SocketPacket& packet);
    void receive_ack(std::uint64_t id, Json args);

  private:
    friend class Namespace;
    enum class State { Admitting, Connected, Gone };

    Namespace& nsp_;
    std::shared_ptr<EngineSession> session_;
    const std::string id_;
    Json auth_;
    std::optional<std::int64_t> user_id_;
    std::string user_name_;
    // Guarded by the namespace.
    State state_ = State::Admitting;
    std::vector<std::string> rooms_;  // a few: its person's and their conversations'
    std::vector<std::shared_ptr<void>> held_;

    std::mutex acks_mutex_;
    std::uint64_t next_ack_id_ = 0;
    std::map<std::uint64_t, Ack> pending_acks_;
};

// Null admits the socket; a value refuses it and is sent to the client as the connect error's data.
using ConnectCheck = std::function<boost::asio::awaitable<std::optional<Json>>(Socket&)>;
using ConnectionHandler = std::function<void(Socket&)>;
using EventHandler = std::function<void(Socket&, Json args, Ack ack)>;
using DisconnectHandler = std::function<void(Socket&, std::string_view reason)>;

// Every socket of a namespace may be reached through the rooms it joined, and through the room named by its
// own id. Handlers are registered before the server starts; emits are safe from any thread. Emits and the
// moves of whole rooms go through the broker, so they reach the sockets of every node; a single socket's own
// joins are local.
class Namespace {
  public:
    Namespace(std::string name, Broker& broker) : name_(std::move(name)), broker_(broker) {}
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;

    const std::string& name() const { return name_; }
    // Admission checks run in the order they were registered; the first refusal ends the admission.
    void use(ConnectCheck check) { checks_.push_back(std::move(check)); }
    // Connection and disconnection handlers add up and run in the order they were registered.
    void on_connection(ConnectionHandler handler) { on_connection_.push_back(std::move(handler)); }
    void on_disconnect(DisconnectHandler handler) { on_disconnect_.push_back(std::move(handler)); }
    void on(std::string event, EventHandler handler) { handlers_[std::move(event)] = std::move(handler); }
    // The events a client may send here (those with a handler).
    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const auto& [event, handler] : handlers_) names.push_back(event);
        return names;
    }

    // To the sockets in any of `rooms` (each once), or to every socket when `rooms` is empty; `except` is
    // left out (the sender, usually).
    void emit(const std::vector<std::string>& rooms, std::string_view event, Json args,
              const Socket* except = nullptr);
    // Every socket in `room` joins `new_room` / leaves `old_room` (a user's sockets, usually).
    void sockets_join(const std::string& room, const std::string& new_room);
    void sockets_leave(const std::string& room, const std::string& old_room);
    // Every socket in `room` is disconnected from the server's side (as `Socket::disconnect`), on every node.
    void disconnect_sockets(const std::string& room);

    // --- for the connections
    boost::asio::awaitable<std::optional<Json>> admit(Socket& socket);
    void add(const std::shared_ptr<Socket>& socket);
    void remove(Socket& socket, std::string_view reason);
    bool connected(const Socket& socket);
    void dispatch(Socket& socket, Json data, std::optional<std::uint64_t> ack_id);
    // What the broker brings, from this node or another.
    void deliver(Envelope envelope);
    void join(Socket& socket, const std::string& room);
    void leave(Socket& socket, const std::string& room);
    bool in_room(const Socket& socket, const std::string& room);

  private:
    friend class Socket;
    void join_locked(Socket& socket, const std::string& room);
    void leave_locked(Socket& socket, const std::string& room);
    // The sockets in `room`; a socket's own id names a room that holds just that socket.
    template <class Visit>
    void for_each_in(const std::string& room, Visit&& visit);
    void emit_here(const Envelope& envelope, Json args);
    // Every socket in `room` joins or leaves `target` (or goes, for a disconnect): on every node, or here.
    void publish_move(EnvelopeKind kind, const std::string& room, const std::string& target);
    void move_here(EnvelopeKind kind, const std::string& room, const std::string& target);
    void disconnect_here(const std::string& room);

    const std::string name_;
    Broker& broker_;
    std::vector<ConnectCheck> checks_;
    std::vector<ConnectionHandler> on_connection_;
    std::vector<DisconnectHandler> on_disconnect_;
    std::unordered_map<std::string, EventHandler> handlers_;

    // Emits share it; joins, leaves and the arrival and departure of sockets take it alone.
    std::shared_mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<Socket>> sockets_;
    // Most rooms hold a few sockets (one person's); a plain list is the smallest and the quickest to walk.
    std::unordered_map<std::string, std::vector<Socket*>> rooms_;
};

struct SocketOptions {
    // A connection that joins no namespace within this time is closed.
    std::chrono::milliseconds connect_timeout{45000};
    // The attachments of one binary packet, added up; a connection sending more is closed.
    std::size_t max_binary_bytes = 4 * 1024 * 1024;
};

class SocketServer : public EngineApplication {
  public:
    // Without a broker this node is the only one.
    explicit SocketServer(SocketOptions options = {}, std::unique_ptr<Broker> broker = nullptr);
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Creates the namespace on first use; call before serving.
    Namespace& of(const std::string& name);
    Namespace* find(const std::string& name);
    std::vector<std::string> names();
    const SocketOptions& options() const { return options_; }

    std::shared_ptr<SessionListener> on_open(const std::shared_ptr<EngineSession>& session) override;

  private:
    SocketOptions options_;
    // The broker may deliver from its own threads while namespaces are still being set up.
    std::mutex namespaces_mutex_;
    std::map<std::string, std::unique_ptr<Namespace>, std::less<>> namespaces_;
    // Declared last so it stops delivering before the namespaces go.
    std::unique_ptr<Broker> broker_;
};

std::vector<SharedFrame> to_frames(const EncodedPacket& encoded);

}  // namespace korvel::realtime
