#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "connect_progress.h"
#include "heard_presence.h"
#include "packets.h"

namespace korvel::load {

struct Subscriber {
    std::string token;
    std::vector<std::string> conversations;
};

// Where the sockets connect: the TCP address and the Host header of the WebSocket handshake.
struct ServerAddress {
    boost::asio::ip::tcp::endpoint endpoint;
    std::string host;
};

// What the clients of one I/O thread share with each other and with the command thread.
struct ShardState {
    // Guards every client's arrival times (written by the I/O thread, read by the commands).
    std::mutex arrivalsGuard;
    std::atomic<std::uint64_t> presenceReceived{0};
    // Announcements that repeat the last one their socket heard of the same person.
    std::atomic<std::uint64_t> presenceDuplicates{0};
    // The I/O thread's only.
    PresenceNames presenceNames;
    // Sockets the server closed after they had connected.
    std::atomic<std::uint64_t> dropped{0};
};

// One subscriber's Socket.IO connection over a raw WebSocket. Every member function but the arrival readers
// runs on the thread of the io_context it was made with; the owner keeps it alive until that thread is
// joined.
class Client {
  public:
    Client(boost::asio::io_context& io, Subscriber subscriber, std::shared_ptr<const ServerAddress> server,
           std::shared_ptr<ConnectProgress> progress, ShardState& shard);

    void start();
    // Closes the socket without counting it as dropped.
    void close();

    // The arrival times of "korvel:typing" for a conversation the subscriber belongs to, or null; under
    // ShardState::arrivalsGuard.
    const std::vector<double>* arrivalsOf(std::string_view conversationId) const;
    void clearArrivals();

  private:
    enum class State { connecting, joining, connected, closed };

    void onTcpConnected(boost::system::error_code error);
    void onHandshake(boost::system::error_code error);
    void readNext();
    void onRead(boost::system::error_code error);
    void handle(std::string_view frame);
    void onJoined();
    void record(std::string_view conversationId);
    void hearPresence(const Packet& packet);
    void send(std::string packet);
    void writeNext();
    // The socket is gone before our close: a failed connection, or a dropped one once connected.
    void lose();
    void shutDown();

    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    boost::asio::steady_timer connectDeadline_;
    boost::beast::flat_buffer readBuffer_;
    std::deque<std::string> outbox_;
    bool writing_ = false;
    State state_ = State::connecting;
    Subscriber subscriber_;
    std::vector<std::vector<double>> arrivals_;  // one per subscribed conversation
    HeardPresence heardPresence_;
    std::shared_ptr<const ServerAddress> server_;
    std::shared_ptr<ConnectProgress> progress_;
    ShardState& shard_;
};

}  // namespace korvel::load
