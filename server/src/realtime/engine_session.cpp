/*
 * Runs one connection: frames wait in `outbox_` until a long-polling GET or the WebSocket writer
 * takes them, while a timer on `strand_` alternates between sending a ping and waiting for its
 * pong. Arriving packets pass through `receive`, which answers control packets itself and hands
 * messages to the listener. `mutex_` guards the queue, the flags and the choice of transport, and
 * `inbound_mutex_` guards the listener, so the listener is called without `mutex_` held and may
 * call `send` or `close`. Endings meet in `close_with`, where the first caller's reason wins. An
 * upgrade starts as `probe_` and becomes `websocket_` when the client's upgrade packet arrives.
 */
#include "realtime/engine_session.h"

#include <spdlog/spdlog.h>

#include <array>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "realtime/wake_signal.h"

namespace korvel::realtime {
namespace {

namespace asio = boost::asio;

constexpr std::string_view kProbe = "probe";

// Where an I/O thread reads whatever a connection has ready; the framing keeps only what it cannot use yet.
std::array<char, 64 * 1024>& read_chunk() {
    // One buffer per thread, shared by the connections that thread serves. Its bytes must be used
    // up before the handler returns, because the next read on the thread overwrites them.
    thread_local std::array<char, 64 * 1024> chunk;
    return chunk;
}

void append_wire(std::string& out, const WireFrame& frame) {
    ws::append_frame(out, frame.binary ? ws::Opcode::Binary : ws::Opcode::Text, frame.bytes);
}

}  // namespace

// A WebSocket serving the session, driven by completion handlers: an idle one holds no coroutine and no
// buffer, only its socket's pending wait.
struct EngineSession::Channel {
    Channel(std::shared_ptr<TcpSocket> tcp, std::size_t max_message)
        : socket(std::move(tcp)), reader(max_message) {}

    std::shared_ptr<TcpSocket> socket;
    ws::FrameReader reader;  // used by the reading side only
    std::string writing;     // the bytes of the write in flight, kept by the writing side only
    // Guarded by the session's mutex.
    std::string control;          // framed answers of its own (pongs, the close frame), sent first
    bool writer_enabled = false;  // off while a probe: the reading side answers it before reading on
    // Keeps to one chain of writes per socket, since two overlapping `async_write` calls could mix
    // their bytes. Set by `schedule_write_locked`, cleared by `write_next`.
    bool write_in_flight = false;
    bool probed = false;  // the probe was answered: the waiting GET is let go
    // Limits the channel to one close frame, whether it comes from `reply_and_drop` or from
    // `write_next`.
    bool close_queued = false;
    // Reading is over: the writer sends what is left and then closes the socket.
    bool dropped = false;
};

namespace {

// Errors are ignored because the peer may be gone, or the socket closed already by another path.
void close_socket(TcpSocket& socket) {
    boost::system::error_code ignored;
    socket.shutdown(TcpSocket::shutdown_both, ignored);
    socket.close(ignored);
}

}  // namespace

// `heartbeat_timer_` is built from `strand_`, so `strand_` must stay declared before it in the
// class.
EngineSession::EngineSession(asio::any_io_executor strand, std::string id, const EngineOptions& options,
                             Finished finished)
    : strand_(std::move(strand)),
      id_(std::move(id)),
      options_(options),
      finished_(std::move(finished)),
      heartbeat_timer_(strand_) {}

// Needs a session already owned by a `shared_ptr`, so it can't be part of the constructor.
// Messages received before the listener is set are dropped by `receive`. The first ping is
// scheduled through the strand because the timer is used only there.
void EngineSession::start(std::shared_ptr<SessionListener> listener) {
    {
        std::lock_guard inbound(inbound_mutex_);
        listener_ = std::move(listener);
    }
    asio::post(strand_, [self = shared_from_this()] { self->schedule_ping(); });
}

std::string EngineSession::open_packet_data(bool websocket_only) const {
    // With the default options a long-polling handshake gives upgrades ["websocket"], pingInterval
    // 25000, pingTimeout 20000 and maxPayload 1000000, the times in milliseconds. A connection
    // opened as a WebSocket gets an empty upgrades list.
    nlohmann::ordered_json open{
        {"sid", id_},
        {"upgrades", websocket_only ? nlohmann::ordered_json::array() : nlohmann::ordered_json{"websocket"}},
        {"pingInterval", options_.ping_interval.count()},
        {"pingTimeout", options_.ping_timeout.count()},
        {"maxPayload", options_.max_payload}};
    return open.dump();
}

bool EngineSession::send(const std::vector<EnginePacket>& packets) {
    std::vector<SharedFrame> frames;
    frames.reserve(packets.size());
    for (const auto& packet : packets) frames.push_back(to_wire(packet));
    return send(frames);
}

bool EngineSession::send(std::span<const SharedFrame> frames) {
    bool overflow = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        for (const auto& frame : frames) {
            outbox_bytes_ += frame->bytes.size();
            outbox_.push_back(frame);
        }
        // Checked after the whole batch is queued, so a batch is never cut in two. With the
        // default bound of 4194304 bytes, 4194000 waiting plus a frame of 400 makes 4194400 and
        // drops the connection; exactly 4194304 still passes.
        overflow = outbox_bytes_ > options_.max_queued_bytes;
        if (!overflow) wake_transports_locked();
    }
    // Called after the lock is released, because `close_with` takes `mutex_` again and that mutex
    // is not recursive.
    if (overflow) close_with(CloseKind::Dropped, "write queue full");
    return !overflow;
}

void EngineSession::close(std::string_view reason) { close_with(CloseKind::ByServer, std::string(reason)); }

// Waits for a delivery running on another thread to end. The recursive mutex also lets the
// listener itself cause this call. Once the listener is gone, a later close has nobody to tell.
void EngineSession::abandon() {
    std::lock_guard inbound(inbound_mutex_);
    listener_.reset();
}

// The caller holds `mutex_`. Both transports can be present just after an upgrade: the woken GET
// then answers with a noop and leaves the queue to the WebSocket.
void EngineSession::wake_transports_locked() {
    if (poller_) poller_->notify();
    if (websocket_) schedule_write_locked(websocket_);
}

void EngineSession::close_with(CloseKind kind, std::string reason) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        // With a WebSocket nothing is queued here: `write_next` sees `closed_` and adds the close
        // frame after the last queued event.
        if (!websocket_) {
            // A waiting GET ends with the close packet, or a plain noop when the client asked to close.
            outbox_.push_back(
                to_wire({kind == CloseKind::ByClient ? EngineType::Noop : EngineType::Close, {}, false}));
        }
        if (kind == CloseKind::Dropped && websocket_) {
            // A client that stopped reading may hold a write forever; closing the socket ends it.
            auto socket = websocket_->socket;
            // Posted because this may run on any thread, while a socket must be used from its own
            // executor.
            asio::post(socket->get_executor(), [socket] { close_socket(*socket); });
        }
        wake_transports_locked();
    }
    // Runs on the closing thread, once per session thanks to the `closed_` check, and outside
    // `mutex_` so that the callback can use the session.
    finished_(id_);
    asio::post(strand_, [self = shared_from_this(), reason = std::move(reason)] {
        self->heartbeat_timer_.cancel();
        std::lock_guard inbound(self->inbound_mutex_);
        // The member is emptied before the call, so `on_close` can't be delivered twice and the
        // references between session and listener end here. The local pointer keeps the listener
        // alive during the call.
        if (auto listener = std::exchange(self->listener_, nullptr)) listener->on_close(reason);
    });
}

void EngineSession::receive(EnginePacket packet) {
    switch (packet.type) {
        case EngineType::Pong: {
            std::lock_guard lock(mutex_);
            // Only an awaited pong may cancel the timer. An unexpected one, say 3 seconds into a
            // 25 second interval, would otherwise cut that interval short.
            if (std::exchange(awaiting_pong_, false)) {
                // Cancelling wakes the handler in `await_pong`, which finds the flag cleared and
                // schedules the next ping. Being posted, it runs after the strand handler that
                // sent the ping has armed that wait, even when the pong comes at once.
                asio::post(strand_, [self = shared_from_this()] { self->heartbeat_timer_.cancel(); });
            }
            return;
        }
        case EngineType::Ping:
            send(std::vector<EnginePacket>{{EngineType::Pong, std::move(packet.data), false}});
            return;
        case EngineType::Message: {
            // Delivery depends on `listener_`, not on `closed_`, so messages can still arrive
            // until the posted `on_close` has run.
            std::lock_guard inbound(inbound_mutex_);
            if (listener_) listener_->on_message(std::move(packet));
            return;
        }
        case EngineType::Close:
            close_with(CloseKind::ByClient, "transport close");
            return;
        case EngineType::Noop:
            return;
        // A valid upgrade packet is consumed by `receive_on_channel` while its channel is a probe,
        // so one that gets here is out of place.
        case EngineType::Open:
        case EngineType::Upgrade:
            close_with(CloseKind::ByServer, "parse error");
            return;
    }
}

// The handler ignores its error code: `close_with` sets `closed_` before it cancels the timer, so
// the check below covers cancellation too.
void EngineSession::schedule_ping() {
    heartbeat_timer_.expires_after(options_.ping_interval);
    heartbeat_timer_.async_wait([self = shared_from_this()](const boost::system::error_code&) {
        {
            std::lock_guard lock(self->mutex_);
            if (self->closed_) return;
            // Set before the ping is sent, because the pong may be handled on another thread
            // before `send` returns.
            self->awaiting_pong_ = true;
        }
        self->send(std::vector<EnginePacket>{{EngineType::Ping, {}, false}});
        self->await_pong();
    });
}

// With the defaults a ping leaves 25 seconds after the previous pong and has 20 seconds to be
// answered, so a client that falls silent is closed about 45 seconds after its last pong.
void EngineSession::await_pong() {
    heartbeat_timer_.expires_after(options_.ping_timeout);
    // A pong cancels the wait early.
    heartbeat_timer_.async_wait([self = shared_from_this()](const boost::system::error_code&) {
        bool answered = false;
        {
            std::lock_guard lock(self->mutex_);
            if (self->closed_) return;
            answered = !self->awaiting_pong_;
        }
        if (answered) {
            self->schedule_ping();
        } else {
            self->close_with(CloseKind::ByServer, "ping timeout");
        }
    });
}

bool EngineSession::accepts_polling() const {
    std::lock_guard lock(mutex_);
    return !closed_ && !websocket_;
}

asio::awaitable<std::optional<std::string>> EngineSession::poll() {
    auto signal = std::make_shared<WakeSignal>(co_await asio::this_coro::executor);
    bool duplicate = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || websocket_) co_return std::nullopt;
        // A second GET closes the connection. The first one is still in `poller_`, so `close_with`
        // wakes it and it returns with the close packet.
        duplicate = poller_ != nullptr;
        if (!duplicate) poller_ = signal;
    }
    if (duplicate) {
        close_with(CloseKind::ByServer, "transport error");
        co_return std::nullopt;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // A GET overtaken by an upgrade ends with a noop too.
            if (websocket_ || (probe_ && probe_->probed)) {
                // The queue is left untouched: its frames go out over the WebSocket after the
                // upgrade, or with a later GET if the probe fails.
                poller_.reset();
                co_return encode_payload({to_wire({EngineType::Noop, {}, false})});
            }
            // This also ends the wait on a closed session, since `close_with` queues a packet when
            // no WebSocket carries the connection.
            if (!outbox_.empty()) {
                const auto frames = std::exchange(outbox_, {});
                outbox_bytes_ = 0;
                poller_.reset();
                co_return encode_payload(frames);
            }
        }
        // The lock must be released before suspending, as the coroutine may resume on another
        // thread. The state is checked afresh after each wake.
        co_await signal->wait();
    }
}

bool EngineSession::receive_payload(std::string_view body) {
    // The body is decoded as a whole first, so a malformed one delivers none of its packets.
    auto packets = decode_payload(body);
    if (!packets) {
        close_with(CloseKind::ByServer, "parse error");
        return false;
    }
    for (auto& packet : *packets) receive(std::move(packet));
    return true;
}

// Only a hint for the caller: the state may change once the lock is released, so `serve_websocket`
// checks it again.
bool EngineSession::can_upgrade() const {
    std::lock_guard lock(mutex_);
    return !closed_ && !websocket_ && !probe_;
}

void EngineSession::serve_websocket(std::shared_ptr<TcpSocket> socket, bool probe) {
    boost::system::error_code error;
    // `on_readable` depends on this: a blocking `read_some` after a false readiness signal would
    // hold up the I/O thread.
    socket->non_blocking(true, error);
    auto channel = std::make_shared<Channel>(socket, options_.max_payload);
    {
        std::lock_guard lock(mutex_);
        if (error || closed_ || (probe ? (websocket_ || probe_) : websocket_ != nullptr)) {
            close_socket(*socket);
            return;
        }
        (probe ? probe_ : websocket_) = channel;
        channel->writer_enabled = !probe;
        // Sends what was queued before the socket arrived. For a probe it does nothing, as its
        // writer is still off.
        schedule_write_locked(channel);
    }
    read_next(std::move(channel));
}

void EngineSession::read_next(std::shared_ptr<Channel> channel) {
    // Waiting for readiness rather than reading into a buffer of its own keeps an idle connection small.
    auto& socket = *channel->socket;
    // The handler owns both session and channel, which keeps the socket behind this reference
    // alive after `channel` is moved.
    socket.async_wait(TcpSocket::wait_read, [self = shared_from_this(), channel = std::move(channel)](
                                                const boost::system::error_code& error) mutable {
        self->on_readable(std::move(channel), error);
    });
}

void EngineSession::on_readable(std::shared_ptr<Channel> channel, boost::system::error_code error) {
    if (error) return reader_ended(channel);
    auto& chunk = read_chunk();
    const auto size = channel->socket->read_some(asio::buffer(chunk), error);
    // Readiness can be reported with nothing to read; that is no error, so wait again.
    if (error == asio::error::would_block) return read_next(std::move(channel));
    if (error) return reader_ended(channel);

    std::vector<ws::Incoming> incoming;
    const auto broken = channel->reader.feed(std::string_view(chunk.data(), size), incoming);
    bool reading = true;
    for (auto& message : incoming) {
        reading = receive_websocket_message(channel, std::move(message));
        if (!reading) break;
    }
    // Messages completed before the broken frame have been handled by now. The reply goes first so
    // that its error code, not a normal closure, is the close frame sent.
    if (broken && reading) {
        reply_and_drop(channel, ws::close_payload(broken->code));
        close_with(CloseKind::ByServer, "parse error");
        reading = false;
    }
    if (!reading) return reader_ended(channel);

    // A probe answers before it reads on, and hands its writing over once it carries the connection.
    auto answers = std::make_shared<std::string>();
    bool carrier = false;
    {
        std::lock_guard lock(mutex_);
        // Once the writer is on, `control` belongs to `write_next`, and taking it here could start
        // a second write on the socket.
        if (channel->writer_enabled) return read_next(std::move(channel));
        *answers = std::exchange(channel->control, {});
        carrier = websocket_ == channel;
    }
    if (answers->empty()) {
        if (carrier) enable_writer(channel);
        return read_next(std::move(channel));
    }
    auto& socket = *channel->socket;
    // Reading resumes and the writer starts only after this write completes, so writes on the
    // socket never overlap.
    asio::async_write(socket, asio::buffer(*answers),
                      [self = shared_from_this(), channel = std::move(channel), answers, carrier](
                          const boost::system::error_code& failed, std::size_t) mutable {
                          if (failed) return self->reader_ended(channel);
                          if (carrier) self->enable_writer(channel);
                          self->read_next(std::move(channel));
                      });
}

void EngineSession::reader_ended(const std::shared_ptr<Channel>& channel) {
    bool was_carrier = false;
    bool writer_enabled = false;
    auto last_words = std::make_shared<std::string>();
    {
        std::lock_guard lock(mutex_);
        channel->dropped = true;
        was_carrier = websocket_ == channel;
        // Frees the place for another upgrade attempt. A failed probe doesn't end the session,
        // which stays on long-polling.
        if (probe_ == channel) probe_.reset();
        writer_enabled = channel->writer_enabled;
        if (writer_enabled) {
            schedule_write_locked(channel);
        } else {
            *last_words = std::exchange(channel->control, {});
        }
    }
    if (!writer_enabled) {
        auto& socket = *channel->socket;
        // With nothing to say the empty write completes at once, and its handler still closes the
        // socket.
        asio::async_write(socket, asio::buffer(*last_words),
                          [channel, last_words](const boost::system::error_code&, std::size_t) {
                              close_socket(*channel->socket);
                          });
    }
    if (was_carrier) close_with(CloseKind::ByServer, "transport close");
}

void EngineSession::enable_writer(const std::shared_ptr<Channel>& channel) {
    std::lock_guard lock(mutex_);
    channel->writer_enabled = true;
    // Wake-ups that came while the writer was off did nothing, so events queued meanwhile are
    // picked up here.
    schedule_write_locked(channel);
}

bool EngineSession::receive_websocket_message(const std::shared_ptr<Channel>& channel, ws::Incoming message) {
    switch (message.opcode) {
        case ws::Opcode::Ping: {
            bool overflow = false;
            {
                std::lock_guard lock(mutex_);
                ws::append_frame(channel->control, ws::Opcode::Pong, message.payload);
                // Answers to a client that pings and never reads count against the same bound as events.
                overflow = channel->control.size() + outbox_bytes_ > options_.max_queued_bytes;
                if (!overflow) schedule_write_locked(channel);
            }
            if (!overflow) return true;
            {
                std::lock_guard lock(mutex_);
                // Otherwise `reader_ended` could try to write this backlog to a client that
                // doesn't read, and the handler that closes the socket might never run.
                channel->control.clear();
            }
            // The reader ends the channel; dropping the connection closes a carrier's socket under a write
            // that may never finish.
            close_with(CloseKind::Dropped, "write queue full");
            return false;
        }
        case ws::Opcode::Close:
            // The closing handshake answers with the peer's own code.
            reply_and_drop(channel, message.payload.substr(0, 2));
            // The session isn't closed here: `reader_ended` does that with "transport close", and
            // only when this channel carried the connection.
            return false;
        case ws::Opcode::Text:
        case ws::Opcode::Binary: {
            auto packet = decode_frame(message.payload, message.opcode == ws::Opcode::Binary);
            if (!packet) {
                reply_and_drop(channel, ws::close_payload(ws::kProtocolError));
                close_with(CloseKind::ByServer, "parse error");
                return false;
            }
            return receive_on_channel(channel, std::move(*packet));
        }
        default:
            return true;
    }
}

void EngineSession::reply_and_drop(const std::shared_ptr<Channel>& channel,
                                   const std::string& close_payload) {
    std::lock_guard lock(mutex_);
    if (!std::exchange(channel->close_queued, true)) {
        ws::append_frame(channel->control, ws::Opcode::Close, close_payload);
    }
    channel->dropped = true;
    // With the writer off this does nothing, and `reader_ended` sends the close frame instead.
    schedule_write_locked(channel);
}

bool EngineSession::receive_on_channel(const std::shared_ptr<Channel>& channel, EnginePacket packet) {
    {
        std::lock_guard lock(mutex_);
        if (probe_ == channel) {
            if (packet.type == EngineType::Ping && packet.data == kProbe) {
                // The answer goes into `control` because `outbox_` belongs to the connection,
                // which long-polling still carries.
                append_wire(channel->control, *to_wire({EngineType::Pong, std::string(kProbe), false}));
                // The waiting GET ends with a noop so the client can pause long-polling and finish the
                // upgrade.
                channel->probed = true;
                wake_transports_locked();
                return true;
            }
            // Anything else on a probe ends that WebSocket only.
            if (packet.type != EngineType::Upgrade) return false;
            websocket_ = channel;
            probe_.reset();
            // Ends a waiting GET with a noop. This channel's own writer is still off until
            // `on_readable` enables it.
            wake_transports_locked();
            return true;
        }
        if (websocket_ != channel) return false;
    }
    // Called without the lock, because `receive` may take `mutex_` itself.
    receive(std::move(packet));
    return true;
}

void EngineSession::schedule_write_locked(const std::shared_ptr<Channel>& channel) {
    // The caller holds `mutex_`. The order of the two tests matters: the flag must not be set
    // while the writer is off, or no write would ever be scheduled.
    if (!channel->writer_enabled || std::exchange(channel->write_in_flight, true)) return;
    asio::post(channel->socket->get_executor(),
               [self = shared_from_this(), channel] { self->write_next(channel); });
}

// Runs on the socket's strand while `write_in_flight` is set; clears it when there is nothing left to send.
void EngineSession::write_next(const std::shared_ptr<Channel>& channel) {
    bool finished = false;
    {
        std::lock_guard lock(mutex_);
        // What is queued goes out framed in one buffer: one write for a whole burst of events.
        std::string out = std::exchange(channel->control, {});
        bool more = false;
        if (websocket_ == channel) {
            // With spacing, three queued frames take three passes: two send one frame and set
            // `more`, and the last frame goes through the other branch. A normal close frame
            // therefore waits until the queue is empty.
            if (options_.frame_spacing && outbox_.size() > 1) {
                append_wire(out, *outbox_.front());
                outbox_bytes_ -= outbox_.front()->bytes.size();
                outbox_.erase(outbox_.begin());
                more = true;
            } else {
                for (const auto& frame : std::exchange(outbox_, {})) append_wire(out, *frame);
                outbox_bytes_ = 0;
            }
            if (closed_ && !more && !std::exchange(channel->close_queued, true)) {
                ws::append_frame(out, ws::Opcode::Close, ws::close_payload(ws::kNormalClosure));
            }
        }
        finished = !more && (channel->dropped || channel->close_queued);
        // An empty buffer is still written when finished, because the completion handler is what
        // closes the socket.
        if (out.empty() && !finished) {
            // Cleared under the same lock that found the queue empty, so a `send` right after it
            // sees the flag down and schedules a new write.
            channel->write_in_flight = false;
            return;
        }
        // From here these bytes no longer count towards `max_queued_bytes`; only what queues up
        // behind this write does.
        channel->writing = std::move(out);
    }
    // Once finished, `write_in_flight` stays set: nothing is written after the end.
    auto& socket = *channel->socket;
    asio::async_write(
        socket, asio::buffer(channel->writing),
        [self = shared_from_this(), channel, finished](const boost::system::error_code& error, std::size_t) {
            channel->writing = {};
            // Closing also ends the pending read wait with an error, which leads to `reader_ended`
            // and so closes a session still open.
            if (error || finished) return close_socket(*channel->socket);
            // The flag stays set between passes, so frames queued during the write are taken by
            // this next pass and not by a second chain.
            if (!self->options_.frame_spacing) return self->write_next(channel);
            auto pause = std::make_shared<asio::steady_timer>(channel->socket->get_executor(),
                                                              *self->options_.frame_spacing);
            // The handler holds the timer itself; without that it would be destroyed on return and
            // the wait cancelled.
            pause->async_wait(
                [self, channel, pause](const boost::system::error_code&) { self->write_next(channel); });
        });
}

}  // namespace korvel::realtime
