/*
 * Runs one subscriber's WebSocket from TCP connect through the Socket.IO join to its end, and
 * notes when deliveries arrive. Completion handlers drive it: connect, handshake, then a loop of
 * one read at a time whose text frames go through handle(), while writes drain a queue one by one.
 * state_ only moves forward, and handlers check it before acting, since an operation may still
 * complete after the client has ended. ConnectProgress hears of a client once, either on joining
 * or on ending before that.
 */
#include "client.h"

#include <boost/beast/websocket.hpp>
#include <chrono>

#include "clock.h"
#include "packets.h"

namespace korvel::load {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using boost::system::error_code;

namespace {

constexpr std::string_view kSocketIoPath = "/socket.io/?EIO=4&transport=websocket";
// As long as socket.io-client is given by the Node generator.
constexpr auto kConnectTimeout = std::chrono::seconds(20);
constexpr std::size_t kMaxFrameBytes = 1 << 20;
// A server that keeps pinging a socket it never lets us write to is not worth holding on to.
constexpr std::size_t kMaxQueuedPackets = 64;
// A runaway server cannot grow the generator without bound: arrivals past this per conversation are ignored.
constexpr std::size_t kMaxArrivalsPerConversation = 1 << 16;

}  // namespace

// subscriber_ is declared before arrivals_, so it is already filled when arrivals_ takes its size
// from it; swapping the two members would break this.
Client::Client(asio::io_context& io, Subscriber subscriber, std::shared_ptr<const ServerAddress> server,
               std::shared_ptr<ConnectProgress> progress, ShardState& shard)
    : ws_(io),
      connectDeadline_(io),
      subscriber_(std::move(subscriber)),
      arrivals_(subscriber_.conversations.size()),
      server_(std::move(server)),
      progress_(std::move(progress)),
      shard_(shard) {
    ws_.read_message_max(kMaxFrameBytes);
    ws_.auto_fragment(false);
    ws_.text(true);
}

void Client::start() {
    connectDeadline_.expires_after(kConnectTimeout);
    connectDeadline_.async_wait([this](error_code error) {
        // A cancelled wait reports an error, but one that had already expired still completes
        // without, so the state is checked too.
        if (!error && (state_ == State::connecting || state_ == State::joining)) lose();
    });
    ws_.next_layer().async_connect(server_->endpoint, [this](error_code error) { onTcpConnected(error); });
}

void Client::onTcpConnected(error_code error) {
    if (state_ != State::connecting) return;
    if (error) return lose();
    ws_.next_layer().set_option(asio::ip::tcp::no_delay(true), error);
    ws_.async_handshake(server_->host, kSocketIoPath, [this](error_code error) { onHandshake(error); });
}

void Client::onHandshake(error_code error) {
    if (state_ != State::connecting) return;
    if (error) return lose();
    state_ = State::joining;
    readNext();
}

void Client::readNext() {
    ws_.async_read(readBuffer_, [this](error_code error, std::size_t) { onRead(error); });
}

void Client::onRead(error_code error) {
    if (state_ == State::closed) return;
    if (error) return lose();
    if (ws_.got_text()) {
        const auto data = readBuffer_.cdata();
        handle({static_cast<const char*>(data.data()), data.size()});
    }
    // The frame given to handle() points into this buffer, so it is emptied only afterwards.
    readBuffer_.consume(readBuffer_.size());
    if (state_ != State::closed) readNext();
}

// The joining checks let a repeated open or connected packet pass without a second join, which
// would settle progress_ twice.
void Client::handle(std::string_view frame) {
    const auto packet = classifyPacket(frame);
    switch (packet.kind) {
        case PacketKind::open:
            if (state_ == State::joining) send(connectPacket(subscriber_.token));
            break;
        case PacketKind::ping:
            send(std::string(kPong));
            break;
        case PacketKind::connected:
            if (state_ == State::joining) onJoined();
            break;
        case PacketKind::connectError:
            if (state_ == State::joining) lose();
            break;
        case PacketKind::closed:
            lose();
            break;
        case PacketKind::typing:
            record(packet.channelId);
            break;
        case PacketKind::presence:
            hearPresence(packet);
            break;
        case PacketKind::other:
            break;
    }
}

void Client::onJoined() {
    state_ = State::connected;
    connectDeadline_.cancel();
    progress_->settle(true);
    // The subscriptions are queued in one go, before a write handler can run, so together they
    // count against kMaxQueuedPackets.
    for (const auto& conversation : subscriber_.conversations) send(subscribePacket(conversation));
}

void Client::record(std::string_view conversationId) {
    // Taken before the search and the lock, so that waiting for a command to finish reading does
    // not add to the arrival time.
    const double at = nowMs();
    for (std::size_t index = 0; index < subscriber_.conversations.size(); ++index) {
        if (subscriber_.conversations[index] != conversationId) continue;
        std::lock_guard lock(shard_.arrivalsGuard);
        if (arrivals_[index].size() < kMaxArrivalsPerConversation) arrivals_[index].push_back(at);
        return;
    }
}

void Client::hearPresence(const Packet& packet) {
    shard_.presenceReceived.fetch_add(1, std::memory_order_relaxed);
    if (heardPresence_.repeats(shard_.presenceNames, packet.userId, packet.status, packet.statusText)) {
        shard_.presenceDuplicates.fetch_add(1, std::memory_order_relaxed);
    }
}

// Null means the subscriber is not a member, while a member without deliveries gets an empty list.
const std::vector<double>* Client::arrivalsOf(std::string_view conversationId) const {
    for (std::size_t index = 0; index < subscriber_.conversations.size(); ++index) {
        if (subscriber_.conversations[index] == conversationId) return &arrivals_[index];
    }
    return nullptr;
}

void Client::clearArrivals() {
    for (auto& times : arrivals_) times.clear();
}

void Client::send(std::string packet) {
    if (state_ == State::closed) return;
    if (outbox_.size() >= kMaxQueuedPackets) return lose();
    // The front packet may be in the middle of a write; appending to a deque leaves references to
    // its elements valid.
    outbox_.push_back(std::move(packet));
    if (!writing_) writeNext();
}

// A WebSocket stream allows one write at a time and its buffer must live until the write
// completes, so a packet leaves the outbox only in the handler.
void Client::writeNext() {
    writing_ = true;
    ws_.async_write(asio::buffer(outbox_.front()), [this](error_code error, std::size_t) {
        writing_ = false;
        if (state_ == State::closed) return;
        if (error) return lose();
        outbox_.pop_front();
        if (!outbox_.empty()) writeNext();
    });
}

// Several handlers can report the same loss; the closed check makes only the first one count.
void Client::lose() {
    if (state_ == State::closed) return;
    if (state_ == State::connected) {
        shard_.dropped.fetch_add(1, std::memory_order_relaxed);
    } else {
        progress_->settle(false);
    }
    shutDown();
}

void Client::close() {
    if (state_ == State::closed) return;
    if (state_ != State::connected) progress_->settle(false);
    shutDown();
}

// Pending operations end as aborted and find the client closed; the outbox stays until destruction, as a
// write in flight may still hold its buffer.
void Client::shutDown() {
    state_ = State::closed;
    connectDeadline_.cancel();
    error_code ignored;
    // The TCP connection ends without a WebSocket close frame. Errors are ignored, as the socket
    // may never have connected.
    ws_.next_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    ws_.next_layer().close(ignored);
}

}  // namespace korvel::load
