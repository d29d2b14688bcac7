#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "realtime/engine_packet.h"
#include "realtime/ws_frames.h"

namespace korvel::realtime {

struct EngineOptions {
    std::chrono::milliseconds ping_interval{25000};
    std::chrono::milliseconds ping_timeout{20000};
    std::size_t max_payload = 1000000;
    // Bytes waiting for a slow client before its connection is dropped.
    std::size_t max_queued_bytes = 4 * 1024 * 1024;
    // When set, a WebSocket writes its queue one frame at a time, this long apart, instead of all at once.
    // Only for clients that read each message with a listener of their own between two awaits, and so miss
    // messages that arrive together: the public protocol test suites.
    std::optional<std::chrono::milliseconds> frame_spacing;
    // Put in front of every session id (a node's name behind a balancer that routes by it).
    std::string sid_prefix;
};

// What the application layer hears from one Engine.IO connection. Calls for one connection never overlap.
class SessionListener {
  public:
    virtual ~SessionListener() = default;
    virtual void on_message(EnginePacket message) = 0;
    virtual void on_close(std::string_view reason) = 0;
};

// A connection whose WebSocket handshake is done; the framing is ours from there on.
using TcpSocket = boost::asio::ip::tcp::socket;

// One Engine.IO connection: its outgoing queue, its heartbeat and whichever transport carries it
// (long-polling requests, a WebSocket, or both while upgrading). Safe to use from any thread.
class EngineSession : public std::enable_shared_from_this<EngineSession> {
  public:
    using Finished = std::function<void(const std::string& id)>;

    // `strand` serialises the session's own work (heartbeat, delivery to the listener).
    EngineSession(boost::asio::any_io_executor strand, std::string id, const EngineOptions& options,
                  Finished finished);

    const std::string& id() const { return id_; }
    boost::asio::any_io_executor executor() const { return strand_; }

    // Queues packets to go out together and in order; false once the connection is closed.
    bool send(const std::vector<EnginePacket>& packets);
    // The same for frames encoded once and shared with other connections.
    bool send(std::span<const SharedFrame> frames);
    void close(std::string_view reason = "forced close");
    // At shutdown: forgets the listener without telling it, which ends the references between the two.
    void abandon();

    // --- for the transports
    void start(std::shared_ptr<SessionListener> listener);
    std::string open_packet_data(bool websocket_only) const;
    // A long-polling GET: the queued packets as a payload, waiting until there are some; null when this
    // request is not allowed (another GET is waiting, or the connection moved to WebSocket).
    boost::asio::awaitable<std::optional<std::string>> poll();
    // A long-polling POST body; false when it was malformed (the connection is then closed).
    bool receive_payload(std::string_view body);
    bool accepts_polling() const;
    // Carries the connection over this WebSocket until it closes. `probe` for an upgrade from long-polling.
    void serve_websocket(std::shared_ptr<TcpSocket> socket, bool probe);
    bool can_upgrade() const;

  private:
    struct Channel;
    enum class CloseKind { ByClient, ByServer, Dropped };

    void receive(EnginePacket packet);
    bool receive_on_channel(const std::shared_ptr<Channel>& channel, EnginePacket packet);
    // False once the channel is done with.
    bool receive_websocket_message(const std::shared_ptr<Channel>& channel, ws::Incoming message);
    // Sends a close frame with this payload and ends the channel.
    void reply_and_drop(const std::shared_ptr<Channel>& channel, const std::string& close_payload);
    void close_with(CloseKind kind, std::string reason);
    void wake_transports_locked();
    void schedule_ping();
    void await_pong();
    void read_next(std::shared_ptr<Channel> channel);
    void on_readable(std::shared_ptr<Channel> channel, boost::system::error_code error);
    void reader_ended(const std::shared_ptr<Channel>& channel);
    void enable_writer(const std::shared_ptr<Channel>& channel);
    void schedule_write_locked(const std::shared_ptr<Channel>& channel);
    void write_next(const std::shared_ptr<Channel>& channel);

    boost::asio::any_io_executor strand_;
    const std::string id_;
    const EngineOptions options_;
    Finished finished_;
    boost::asio::steady_timer heartbeat_timer_;

    mutable std::mutex mutex_;
    std::vector<SharedFrame> outbox_;
    std::size_t outbox_bytes_ = 0;
    bool closed_ = false;
    bool awaiting_pong_ = false;
    std::shared_ptr<class WakeSignal> poller_;  // the GET waiting for packets
    std::shared_ptr<Channel> websocket_;        // the WebSocket carrying the connection
    std::shared_ptr<Channel> probe_;            // a WebSocket being upgraded to

    std::recursive_mutex inbound_mutex_;  // delivery to the listener, one call at a time
    std::shared_ptr<SessionListener> listener_;
};

}  // namespace korvel::realtime
