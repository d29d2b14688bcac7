/*
 * Runs Socket.IO namespaces over Engine.IO sessions. A client object per session assembles
 * incoming packets, has connecting sockets admitted, and routes events and acknowledgements to
 * their sockets. A namespace keeps its sockets and rooms under one lock and runs its handlers
 * outside it. Emits and room-wide moves are published as envelopes to the broker, which hands them
 * back to the namespace for delivery to its sockets. A socket goes from admitting to connected to
 * gone, and that state decides what joining, leaving and membership mean.
 */
#include "realtime/socket_server.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <set>

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;

const Json kInvalidNamespace = {{"message", "Invalid namespace"}};
const Json kAdmissionFailed = {{"message", "Internal server error"}};
constexpr std::string_view kEventFailed = "Erro interno do servidor.";

// Event "e" with [1, 2] becomes ["e", 1, 2]. Arguments that are not an array, such as null, are
// left out and give ["e"].
Json event_data(std::string_view event, Json args) {
    Json data = Json::array({event});
    if (args.is_array()) {
        for (auto& arg : args) data.push_back(std::move(arg));
    }
    return data;
}

// One Engine.IO connection seen from Socket.IO: its sockets, one per namespace, and a binary packet being
// assembled from its attachments.
class SocketClient : public SessionListener, public std::enable_shared_from_this<SocketClient> {
  public:
    SocketClient(SocketServer& server, std::shared_ptr<EngineSession> session)
        : server_(server), session_(std::move(session)) {}

    // The handler holds the timer, keeping it alive until it fires, but holds the client only
    // weakly, so a closed connection is not kept in memory for the wait.
    void start_connect_timer(std::chrono::milliseconds timeout) {
        auto timer = std::make_shared<asio::steady_timer>(session_->executor(), timeout);
        timer->async_wait([timer, weak = weak_from_this()](const boost::system::error_code& error) {
            auto self = weak.lock();
            if (error || !self) return;
            std::lock_guard lock(self->mutex_);
            // A namespace still being admitted counts as a connect, so a slow check does not get
            // the session closed here.
            if (self->sockets_.empty() && self->connecting_.empty()) self->session_->close("connect timeout");
        });
    }

    // `partial_` decides what may come next: while it is set only binary messages are accepted,
    // otherwise only text. Anything out of turn closes the session.
    void on_message(EnginePacket message) override {
        if (message.binary) {
            if (!partial_) return fail();
            // A packet's attachments wait in memory until the last one comes: their sum is bounded.
            attachment_bytes_ += message.data.size();
            if (attachment_bytes_ > server_.options().max_binary_bytes) return fail();
            attachments_.push_back(std::move(message.data));
            if (attachments_.size() < partial_->attachments) return;
            // The assembly state is emptied before the packet is handled, so the next message
            // starts a new packet.
            auto packet = std::exchange(partial_, std::nullopt);
            attachment_bytes_ = 0;
            if (!attach_binaries(*packet, std::exchange(attachments_, {}))) return fail();
            return handle(std::move(*packet));
        }
        if (partial_) return fail();
        auto packet = decode_socket_packet(message.data);
        if (!packet) return fail();
        if (packet->attachments > 0) {
            // Only a socket that joined its namespace may send binary data at all.
            if (!joined(packet->nsp)) return fail();
            partial_ = std::move(packet);
            return;
        }
        // Does more than pass the packet on: a binary type with zero attachments becomes the plain
        // type, which is what `handle` knows.
        if (!attach_binaries(*packet, {})) return fail();
        handle(std::move(*packet));
    }

    // The sockets are taken out under the lock but removed after it, because removal runs
    // disconnect handlers. `closed_` tells an admission still under way that this sweep has
    // already happened.
    void on_close(std::string_view reason) override {
        std::map<std::string, std::shared_ptr<Socket>> sockets;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            sockets.swap(sockets_);
        }
        for (auto& [name, socket] : sockets) socket->nsp().remove(*socket, reason);
    }

  private:
    void fail() { session_->close("parse error"); }

    bool joined(const std::string& nsp) {
        std::lock_guard lock(mutex_);
        return sockets_.contains(nsp);
    }

    // Finds the socket under the lock and acts on it after release. The local shared pointer keeps
    // it alive even when its entry has just been erased.
    void handle(SocketPacket packet) {
        if (packet.type == SocketType::Connect) return connect(std::move(packet));
        std::shared_ptr<Socket> socket;
        bool gone = false;
        {
            std::lock_guard lock(mutex_);
            auto it = sockets_.find(packet.nsp);
            if (it == sockets_.end()) {
                // Packets sent before the namespace answered are dropped; anything else is a broken client.
                if (!connecting_.contains(packet.nsp)) session_->close("parse error");
                return;
            }
            socket = it->second;
            // A socket the server disconnected hears nothing more from its client.
            gone = packet.type != SocketType::Disconnect && !socket->nsp().connected(*socket);
            // With the entry erased, the client can connect to this namespace again on the same
            // session.
            if (packet.type == SocketType::Disconnect || gone) sockets_.erase(it);
        }
        if (gone) return;
        switch (packet.type) {
            case SocketType::Disconnect:
                socket->nsp().remove(*socket, "client namespace disconnect");
                return;
            case SocketType::Event:
                // Decoding guaranteed that an event carries a non-empty array, and below that an
                // acknowledgement has both id and data, so neither is tested here.
                socket->nsp().dispatch(*socket, std::move(*packet.data), packet.id);
                return;
            case SocketType::Ack:
                socket->receive_ack(*packet.id, std::move(*packet.data));
                return;
            default:
                return fail();
        }
    }

    void connect(SocketPacket packet) {
        auto* nsp = server_.find(packet.nsp);
        if (!nsp) {
            send_connect_error(packet.nsp, kInvalidNamespace);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // A second connect is ignored whether the first is finished or still being admitted;
            // the insert both tests for the name and reserves it.
            if (sockets_.contains(packet.nsp) || !connecting_.insert(packet.nsp).second) return;
        }
        // A connect without data becomes an empty object, so checks can look up keys in it.
        auto socket = std::make_shared<Socket>(*nsp, session_, packet.data.value_or(Json::object()));
        // Admission may wait on lookups, so it runs as a coroutine on the session's executor. The
        // lambda's captures keep the client and the socket alive until it ends.
        asio::co_spawn(
            session_->executor(),
            [self = shared_from_this(), socket]() -> asio::awaitable<void> { co_await self->admit(socket); },
            asio::detached);
    }

    asio::awaitable<void> admit(std::shared_ptr<Socket> socket) {
        auto& nsp = socket->nsp();
        std::optional<Json> refusal;
        try {
            refusal = co_await nsp.admit(*socket);
        } catch (const std::exception& failure) {
            // The cause goes to the log only; the client is told a general text.
            spdlog::error("admitting a socket to {} failed: {}", nsp.name(), failure.what());
            refusal = kAdmissionFailed;
        }
        {
            std::lock_guard lock(mutex_);
            // The name leaves `connecting_` and enters `sockets_` under one lock. In between it
            // would be in neither, and `handle` would close the session over a packet that merely
            // came early.
            connecting_.erase(nsp.name());
            // The close has already emptied `sockets_`, so a socket stored now would not be
            // removed by it.
            if (closed_) co_return;
            if (!refusal) sockets_.emplace(nsp.name(), socket);
        }
        if (refusal) {
            send_connect_error(nsp.name(), *refusal);
        } else {
            nsp.add(socket);
        }
    }

    void send_connect_error(const std::string& nsp, const Json& data) {
        SocketPacket packet{
            .type = SocketType::ConnectError, .nsp = nsp, .id = {}, .data = data, .attachments = 0};
        session_->send(to_frames(encode_socket_packet(packet)));
    }

    SocketServer& server_;
    std::shared_ptr<EngineSession> session_;
    // Set from the header of a binary packet until its last attachment arrives. This and the next
    // two fields are touched only while a message is being received and are not covered by
    // `mutex_`.
    std::optional<SocketPacket> partial_;
    std::vector<std::string> attachments_;
    std::size_t attachment_bytes_ = 0;

    // Guards the three fields below, which the admission coroutine, the connect timer and the
    // message and close callbacks share.
    std::mutex mutex_;
    bool closed_ = false;
    std::map<std::string, std::shared_ptr<Socket>> sockets_;
    // Namespaces whose admission is still running. Packets for them are dropped quietly instead of
    // counting as an error.
    std::set<std::string> connecting_;
};

}  // namespace

// The text comes first and the attachments follow in the order of their placeholder numbers, since
// the receiver matches them by position.
std::vector<SharedFrame> to_frames(const EncodedPacket& encoded) {
    std::vector<SharedFrame> frames;
    frames.reserve(1 + encoded.attachments.size());
    frames.push_back(to_wire(EnginePacket::text(encoded.text)));
    for (const auto& attachment : encoded.attachments)
        frames.push_back(to_wire(EnginePacket::bytes(attachment)));
    return frames;
}

Socket::Socket(Namespace& nsp, std::shared_ptr<EngineSession> session, Json auth)
    : nsp_(nsp), session_(std::move(session)), id_(random_id()), auth_(std::move(auth)) {}

// The callback is stored before the packet is sent, so even an immediate answer finds it. Without
// a callback the packet carries no id.
void Socket::emit(std::string_view event, Json args, Ack on_ack) {
    SocketPacket packet{.type = SocketType::Event,
                        .nsp = nsp_.name(),
                        .id = {},
                        .data = event_data(event, std::move(args)),
                        .attachments = 0};
    if (on_ack) {
        std::lock_guard lock(acks_mutex_);
        packet.id = next_ack_id_++;
        pending_acks_.emplace(*packet.id, std::move(on_ack));
    }
    send(packet);
}

void Socket::send(const SocketPacket& packet) { session_->send(to_frames(encode_socket_packet(packet))); }

// Taking the entry out makes each callback run at most once; an unknown or repeated id is ignored.
// It is called after the lock is released, so it may itself emit and wait for another answer.
void Socket::receive_ack(std::uint64_t id, Json args) {
    Ack ack;
    {
        std::lock_guard lock(acks_mutex_);
        auto it = pending_acks_.find(id);
        if (it == pending_acks_.end()) return;
        ack = std::move(it->second);
        pending_acks_.erase(it);
    }
    ack(std::move(args));
}

// The packet is sent first, while the socket is still registered. Calling this on a socket that is
// not connected does nothing.
void Socket::disconnect() {
    if (!nsp_.connected(*this)) return;
    send({.type = SocketType::Disconnect, .nsp = nsp_.name(), .id = {}, .data = {}, .attachments = 0});
    nsp_.remove(*this, "server namespace disconnect");
}

// Keeps `resource` until the socket is removed. The state is tested under the namespace's lock,
// which removal also takes, so nothing can be added after the held resources were swapped out.
void Socket::hold(std::shared_ptr<void> resource) {
    std::lock_guard lock(nsp_.mutex_);
    if (state_ != State::Gone) held_.push_back(std::move(resource));
}

void Socket::join(const std::string& room) { nsp_.join(*this, room); }
void Socket::leave(const std::string& room) { nsp_.leave(*this, room); }
bool Socket::in_room(const std::string& room) const { return nsp_.in_room(*this, room); }

// The first refusal ends the walk, so a later check can build on what an earlier one set, such as
// the user id.
asio::awaitable<std::optional<Json>> Namespace::admit(Socket& socket) {
    for (const auto& check : checks_) {
        if (auto refusal = co_await check(socket)) co_return refusal;
    }
    co_return std::nullopt;
}

// Makes an admitted socket visible. The order matters: registration comes before the handlers, so
// they can use its rooms, and the connect reply is sent before anything they emit.
void Namespace::add(const std::shared_ptr<Socket>& socket) {
    {
        std::lock_guard lock(mutex_);
        sockets_.emplace(socket->id(), socket);
        socket->state_ = Socket::State::Connected;
        // Rooms joined during admission were only noted on the socket; here they enter the
        // namespace's index, from which room sends find their receivers.
        for (const auto& room : socket->rooms_) rooms_[room].push_back(socket.get());
    }
    socket->send({.type = SocketType::Connect,
                  .nsp = name_,
                  .id = {},
                  .data = Json{{"sid", socket->id()}},
                  .attachments = 0});
    for (const auto& handler : on_connection_) handler(*socket);
    // Connection handlers can still read the connect payload; after them it is released and reads
    // as null.
    socket->auth_ = Json();
}

// A socket already removed is not found and returns at once, so the disconnect handlers run once
// however many paths lead here.
void Namespace::remove(Socket& socket, std::string_view reason) {
    std::shared_ptr<Socket> keep;
    std::vector<std::shared_ptr<void>> held;
    {
        std::lock_guard lock(mutex_);
        auto it = sockets_.find(socket.id());
        if (it == sockets_.end()) return;
        // The map may hold the last reference, so it is moved to a local that keeps the socket
        // alive through the handlers.
        keep = std::move(it->second);
        sockets_.erase(it);
        socket.state_ = Socket::State::Gone;
        // Walks a copy because leaving erases from `rooms_`. The handlers below therefore see a
        // socket that is in no room.
        for (const auto& room : std::vector<std::string>(socket.rooms_)) leave_locked(socket, room);
        // The resources are released when the function returns, after the handlers and outside the
        // lock, as their destructors can run any code.
        held.swap(socket.held_);
    }
    for (const auto& handler : on_disconnect_) handler(socket, reason);
}

bool Namespace::connected(const Socket& socket) {
    std::shared_lock lock(mutex_);
    return socket.state_ == Socket::State::Connected;
}

// An event nobody registered is dropped without an answer, even when the client asked for one.
void Namespace::dispatch(Socket& socket, Json data, std::optional<std::uint64_t> ack_id) {
    const auto event = data[0].get<std::string>();
    auto it = handlers_.find(event);
    if (it == handlers_.end()) return;
    Ack ack;
    if (ack_id) {
        // Copies of the callback share one `answered` flag, so whichever is called first wins. It
        // also holds the socket, so an answer may come long after the handler returned.
        ack = [self = socket.shared_from_this(), id = *ack_id,
               answered = std::make_shared<bool>(false)](Json args) {
            if (std::exchange(*answered, true)) return;
            self->send({.type = SocketType::Ack,
                        .nsp = self->nsp().name(),
                        .id = id,
                        .data = std::move(args),
                        .attachments = 0});
        };
    }
    // Drops the name so the handler gets only the arguments: ["e", 1, 2] becomes [1, 2]. `event`
    // is its own copy and stays usable.
    data.erase(data.begin());
    try {
        // `ack` is passed as a copy, since the catch below may still need it. Only what the
        // handler throws directly is caught; work it has spawned fails elsewhere.
        it->second(socket, std::move(data), ack);
    } catch (const std::exception& failure) {
        spdlog::warn("event {} on {} failed: {}", event, name_, failure.what());
        // The client waits for an answer; it gets an error rather than its time-out (an answered
        // acknowledgement is not answered twice).
        if (ack) ack(Json::array({{{"error", kEventFailed}}}));
    }
}

void Namespace::join(Socket& socket, const std::string& room) {
    std::lock_guard lock(mutex_);
    if (socket.state_ == Socket::State::Gone) return;
    join_locked(socket, room);
}

// The caller holds `mutex_` exclusively. Joining twice changes nothing, so a socket appears once
// per room. While it is being admitted the room is only noted on the socket, and `add` indexes it
// later.
void Namespace::join_locked(Socket& socket, const std::string& room) {
    if (std::ranges::find(socket.rooms_, room) != socket.rooms_.end()) return;
    socket.rooms_.push_back(room);
    if (socket.state_ == Socket::State::Connected) rooms_[room].push_back(&socket);
}

// False during admission and after removal, even where the room is listed on the socket.
bool Namespace::in_room(const Socket& socket, const std::string& room) {
    std::shared_lock lock(mutex_);
    return socket.state_ == Socket::State::Connected &&
           std::ranges::find(socket.rooms_, room) != socket.rooms_.end();
}

void Namespace::leave(Socket& socket, const std::string& room) {
    std::lock_guard lock(mutex_);
    leave_locked(socket, room);
}

// The caller holds `mutex_` exclusively. A socket still being admitted is not in the index yet, so
// dropping its own note is enough.
void Namespace::leave_locked(Socket& socket, const std::string& room) {
    const auto joined = std::ranges::find(socket.rooms_, room);
    if (joined == socket.rooms_.end()) return;
    socket.rooms_.erase(joined);
    if (socket.state_ == Socket::State::Admitting) return;
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return;
    auto& members = it->second;
    // The last member takes the freed place, which avoids shifting but does not keep the order: A
    // leaving [A, B, C] gives [C, B].
    if (auto at = std::ranges::find(members, &socket); at != members.end()) {
        *at = members.back();
        members.pop_back();
    }
    // An empty room is erased, so the index holds only rooms with members.
    if (members.empty()) rooms_.erase(it);
}

// Changes no room directly: the move is published and applied in `deliver`, as are leaving and
// disconnecting by room.
void Namespace::sockets_join(const std::string& room, const std::string& new_room) {
    publish_move(EnvelopeKind::Join, room, new_room);
}

void Namespace::sockets_leave(const std::string& room, const std::string& old_room) {
    publish_move(EnvelopeKind::Leave, room, old_room);
}

void Namespace::disconnect_sockets(const std::string& room) {
    publish_move(EnvelopeKind::Disconnect, room, {});
}

// `room` picks the sockets and `target` is the room they join or leave; a disconnect has no
// target.
void Namespace::publish_move(EnvelopeKind kind, const std::string& room, const std::string& target) {
    Envelope envelope;
    envelope.kind = kind;
    envelope.nsp = name_;
    envelope.rooms = {room};
    envelope.room = target;
    broker_.publish(std::move(envelope));
}

void Namespace::move_here(EnvelopeKind kind, const std::string& room, const std::string& target) {
    std::lock_guard lock(mutex_);
    // Moving may change `room` itself when it is `target`; walk a copy.
    std::vector<Socket*> moving;
    // The plain pointers stay valid because the lock is held until the last socket has moved.
    for_each_in(room, [&moving](Socket* socket) { moving.push_back(socket); });
    for (auto* socket : moving) {
        if (kind == EnvelopeKind::Join) {
            join_locked(*socket, target);
        } else {
            leave_locked(*socket, target);
        }
    }
}

void Namespace::disconnect_here(const std::string& room) {
    std::vector<std::shared_ptr<Socket>> going;
    {
        std::shared_lock lock(mutex_);
        // Strong references are needed here: once the lock is released, a socket may be removed
        // before its turn, and disconnecting it then does nothing.
        for_each_in(room, [&going](Socket* socket) { going.push_back(socket->shared_from_this()); });
    }
    // Disconnecting takes the lock alone.
    for (const auto& socket : going) socket->disconnect();
}

void Namespace::emit(const std::vector<std::string>& rooms, std::string_view event, Json args,
                     const Socket* except) {
    Envelope envelope;
    envelope.nsp = name_;
    envelope.rooms = rooms;
    // The excluded socket travels as its id and is looked up again on delivery.
    if (except) envelope.except = except->id();
    envelope.event = event;
    envelope.args = std::move(args);
    broker_.publish(std::move(envelope));
}

void Namespace::deliver(Envelope envelope) {
    switch (envelope.kind) {
        case EnvelopeKind::Emit:
            // Moves the arguments out of the envelope; `emit_here` reads only its event, rooms and
            // excluded id.
            emit_here(envelope, std::move(envelope.args));
            return;
        case EnvelopeKind::Join:
        case EnvelopeKind::Leave:
            for (const auto& room : envelope.rooms) move_here(envelope.kind, room, envelope.room);
            return;
        case EnvelopeKind::Disconnect:
            for (const auto& room : envelope.rooms) disconnect_here(room);
            return;
    }
}

// The caller holds `mutex_`, and `visit` must not change rooms. A name that is no room is tried as
// a socket id, so a single socket can be addressed without joining a room of its own.
template <class Visit>
void Namespace::for_each_in(const std::string& room, Visit&& visit) {
    if (auto it = rooms_.find(room); it != rooms_.end()) {
        for (auto* socket : it->second) visit(socket);
    } else if (auto own = sockets_.find(room); own != sockets_.end()) {
        visit(own->second.get());
    }
}

// The packet is encoded once, before the lock is taken, and the same frames go to every receiver.
void Namespace::emit_here(const Envelope& envelope, Json args) {
    const auto frames = to_frames(encode_socket_packet({.type = SocketType::Event,
                                                        .nsp = name_,
                                                        .id = {},
                                                        .data = event_data(envelope.event, std::move(args)),
                                                        .attachments = 0}));
    std::shared_lock lock(mutex_);
    // The sender lives on the publishing node only; elsewhere nobody is left out.
    const Socket* except = nullptr;
    if (auto it = sockets_.find(envelope.except); it != sockets_.end()) except = it->second.get();
    const auto deliver = [&frames, except](Socket* socket) {
        if (socket != except) socket->session_->send(frames);
    };
    // No rooms means the whole namespace.
    if (envelope.rooms.empty()) {
        for (const auto& [id, socket] : sockets_) deliver(socket.get());
        return;
    }
    // A socket is listed once per room, so a single room needs no record of who was reached.
    if (envelope.rooms.size() == 1) {
        for_each_in(envelope.rooms.front(), deliver);
        return;
    }
    std::unordered_set<Socket*> reached;
    for (const auto& room : envelope.rooms) {
        for_each_in(room, [&reached, &deliver](Socket* socket) {
            // A socket in two of the named rooms gets the event once, as only its first insertion
            // succeeds.
            if (reached.insert(socket).second) deliver(socket);
        });
    }
}

// Without a broker the in-process one is used. Envelopes for a namespace that does not exist here
// are dropped.
SocketServer::SocketServer(SocketOptions options, std::unique_ptr<Broker> broker)
    : options_(options), broker_(broker ? std::move(broker) : std::make_unique<InProcessBroker>()) {
    broker_->start([this](Envelope envelope) {
        if (auto* nsp = find(envelope.nsp)) nsp->deliver(std::move(envelope));
    });
}

// Creates the namespace on first use and returns the same one afterwards. It lives behind a
// pointer, so the reference stays good as the map grows.
Namespace& SocketServer::of(const std::string& name) {
    std::lock_guard lock(namespaces_mutex_);
    auto& slot = namespaces_[name];
    if (!slot) slot = std::make_unique<Namespace>(name, *broker_);
    return *slot;
}

// Does not create anything, so a client naming an unknown namespace gets an error instead of a new
// namespace.
Namespace* SocketServer::find(const std::string& name) {
    std::lock_guard lock(namespaces_mutex_);
    auto it = namespaces_.find(name);
    return it == namespaces_.end() ? nullptr : it->second.get();
}

std::vector<std::string> SocketServer::names() {
    std::lock_guard lock(namespaces_mutex_);
    std::vector<std::string> names;
    for (const auto& [name, nsp] : namespaces_) names.push_back(name);
    return names;
}

// The timer starts after construction because `weak_from_this` is empty until a shared pointer
// owns the client.
std::shared_ptr<SessionListener> SocketServer::on_open(const std::shared_ptr<EngineSession>& session) {
    auto client = std::make_shared<SocketClient>(*this, session);
    client->start_connect_timer(options_.connect_timeout);
    return client;
}

}  // namespace korvel::realtime
