/*
 * Shares envelopes between nodes over one Redis channel while publish() serves the local sockets
 * itself. publish() stamps and encodes the envelope, queues the frame and then delivers on the
 * caller's thread; one thread sends the queue in batches, another decodes what arrives and hands
 * it to the same delivery function. The mutex covers the queue, the drop count, the stop flag and
 * the watched sockets, and one condition variable serves both the publisher and the back-off.
 * start() must come before publish(), since it sets the delivery function.
 */
#include "realtime/broker/redis_broker.h"

#include <hiredis/hiredis.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>

#include "realtime/engine_server.h"

namespace korvel::realtime {
namespace {

// Past this many frames waiting for Redis the oldest are dropped, so a slow Redis cannot grow memory.
constexpr std::size_t kOutboxLimit = 65536;
// Frames sent per round trip.
constexpr std::size_t kBatchSize = 256;
constexpr timeval kConnectTimeout{1, 0};
constexpr timeval kReplyTimeout{2, 0};
constexpr timeval kNoTimeout{0, 0};
constexpr std::chrono::milliseconds kFirstRetry{100};
constexpr std::chrono::milliseconds kLongestRetry{5000};

struct ReplyDeleter {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Sends whatever is still buffered, then blocks for one reply. Null means the connection failed;
// an error answer from Redis comes back as an ordinary reply.
Reply next_reply(redisContext& connection) {
    void* reply = nullptr;
    if (redisGetReply(&connection, &reply) != REDIS_OK) return nullptr;
    return Reply(static_cast<redisReply*>(reply));
}

std::string_view text_of(const redisReply& reply) { return {reply.str, reply.len}; }

// A pushed message is ["message", channel, payload].
bool is_message(const redisReply& reply) {
    return reply.type == REDIS_REPLY_ARRAY && reply.elements == 3 &&
           reply.element[0]->type == REDIS_REPLY_STRING && text_of(*reply.element[0]) == "message" &&
           reply.element[2]->type == REDIS_REPLY_STRING;
}

}  // namespace

void RedisBroker::ContextDeleter::operator()(redisContext* context) const { redisFree(context); }

RedisBroker::RedisBroker(RedisAddress address, std::string channel)
    : address_(std::move(address)), channel_(std::move(channel)), node_id_(random_id()) {}

RedisBroker::~RedisBroker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Done under the lock, so no descriptor here can have been closed and reused: the
        // subscriber unwatches its socket before freeing the connection. The publisher needs no
        // such wake-up, because its reads time out.
        for (int fd : watched_fds_) ::shutdown(fd, SHUT_RDWR);
    }
    wake_.notify_all();
    if (subscriber_.joinable()) subscriber_.join();
    if (publisher_.joinable()) publisher_.join();
}

void RedisBroker::start(Delivery deliver) {
    // Set before the threads exist, so they can read it without the lock.
    deliver_ = std::move(deliver);
    subscriber_ = std::thread([this] { subscribe_loop(); });
    publisher_ = std::thread([this] { publish_loop(); });
}

void RedisBroker::publish(Envelope envelope) {
    // The stamp must precede encoding: it is how read_messages() recognises this node's own frames
    // when Redis sends them back.
    envelope.origin = node_id_;
    auto frame = encode_envelope(envelope);
    {
        std::lock_guard lock(mutex_);
        if (outbox_.size() >= kOutboxLimit) {
            outbox_.pop_front();
            ++dropped_;
        }
        outbox_.push_back(std::move(frame));
    }
    // Notifying one waiter would not do: a subscriber sleeping in its back-off could take the
    // wake-up, find stopping_ still false and sleep on while the publisher misses the frame.
    wake_.notify_all();
    deliver_(std::move(envelope));
}

RedisBroker::Connection RedisBroker::connect(const char* role) {
    Connection connection(redisConnectWithTimeout(address_.host.c_str(), address_.port, kConnectTimeout));
    if (!connection) {
        spdlog::warn("redis {}: out of memory while connecting", role);
        return nullptr;
    }
    // hiredis reports a failed connect through a context with err set, so the text is logged
    // before the context is freed on return.
    if (connection->err) {
        spdlog::warn("redis {}: cannot connect to {}:{}: {}", role, address_.host, address_.port,
                     connection->errstr);
        return nullptr;
    }
    redisEnableKeepAlive(connection.get());
    return connection;
}

bool RedisBroker::wait_before_retry(unsigned attempt) {
    // Doubles from 100 ms: attempt 0 waits 100, attempt 5 waits 3200, and attempt 6 would give
    // 6400 but is cut to 5000. Limiting the exponent to 6 keeps the shift in range however long
    // Redis is away.
    const auto delay = std::min(kLongestRetry, kFirstRetry * (1u << std::min(attempt, 6u)));
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, delay, [this] { return stopping_; });
}

bool RedisBroker::watch(int fd) {
    std::lock_guard lock(mutex_);
    // Checked under the lock the destructor holds: the socket is either registered in time to be
    // shut down or refused here. Otherwise the subscriber could block in a read without a timeout
    // and never be joined.
    if (stopping_) return false;
    watched_fds_.insert(fd);
    return true;
}

void RedisBroker::unwatch(int fd) {
    std::lock_guard lock(mutex_);
    watched_fds_.erase(fd);
}

void RedisBroker::subscribe_loop() {
    for (unsigned attempt = 0;; ++attempt) {
        if (attempt > 0 && !wait_before_retry(attempt - 1)) return;
        auto connection = connect("subscriber");
        if (!connection) continue;
        // Messages may be far apart: reading waits for as long as it takes.
        redisSetTimeout(connection.get(), kNoTimeout);
        // Comes before SUBSCRIBE, whose answer is already awaited without a timeout.
        if (!watch(connection->fd)) return;
        Reply answer(static_cast<redisReply*>(
            redisCommand(connection.get(), "SUBSCRIBE %b", channel_.data(), channel_.size())));
        if (answer && answer->type != REDIS_REPLY_ERROR) {
            spdlog::info("redis subscriber: receiving {} on {}:{} as node {}", channel_, address_.host,
                         address_.port, node_id_);
            // The loop's increment makes this 1, so the first reconnect after a working
            // subscription waits 100 ms.
            attempt = 0;
            read_messages(*connection);
        }
        unwatch(connection->fd);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        spdlog::warn("redis subscriber: connection lost ({}); reconnecting", connection->errstr);
    }
}

void RedisBroker::read_messages(redisContext& connection) {
    while (auto reply = next_reply(connection)) {
        if (!is_message(*reply)) continue;
        auto envelope = decode_envelope(text_of(*reply->element[2]));
        if (!envelope) {
            spdlog::warn("redis subscriber: ignored a malformed frame");
            continue;
        }
        // publish() has already delivered this one here; delivering it again would show the event
        // twice.
        if (envelope->origin == node_id_) continue;
        // An exception leaving the thread function would end the process, so a failed delivery
        // costs only its own frame.
        try {
            deliver_(std::move(*envelope));
        } catch (const std::exception& failure) {
            spdlog::error("redis subscriber: delivering a frame failed: {}", failure.what());
        }
    }
}

void RedisBroker::publish_loop() {
    Connection connection;
    unsigned attempt = 0;
    for (;;) {
        std::deque<std::string> frames;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !outbox_.empty(); });
            if (stopping_) return;
            if (dropped_ > 0) {
                spdlog::warn("redis publisher: {} events were not published", std::exchange(dropped_, 0));
            }
            // Frames leave the queue only when there is a connection to send them on. With 600
            // waiting, successive rounds take 256, 256 and 88.
            if (connection) {
                const auto count = std::min(outbox_.size(), kBatchSize);
                frames.assign(std::make_move_iterator(outbox_.begin()),
                              std::make_move_iterator(outbox_.begin() + static_cast<std::ptrdiff_t>(count)));
                outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(count));
            }
        }
        if (!connection) {
            // A connection is opened only once a frame is waiting. Frames published during this
            // back-off stay queued and are sent if the attempt succeeds.
            if (attempt > 0 && !wait_before_retry(attempt - 1)) return;
            ++attempt;
            connection = connect("publisher");
            if (connection) {
                redisSetTimeout(connection.get(), kReplyTimeout);
                attempt = 0;
                // This round took no frames, so it starts over to collect them.
                continue;
            }
            // Nobody else receives them while Redis is away; keeping them would only deliver stale events
            // later.
            std::lock_guard lock(mutex_);
            dropped_ += outbox_.size();
            outbox_.clear();
            continue;
        }
        // A failed batch is not queued again, as Redis may already have passed on part of it.
        if (!publish_batch(*connection, frames)) {
            spdlog::warn("redis publisher: connection lost ({}); reconnecting", connection->errstr);
            connection.reset();
        }
    }
}

bool RedisBroker::publish_batch(redisContext& connection, std::deque<std::string>& frames) {
    for (const auto& frame : frames) {
        // Only fills the output buffer; the first next_reply() below sends the whole batch, which
        // makes it one round trip. The %b form takes a pointer and a length, so zero bytes inside
        // a frame survive.
        if (redisAppendCommand(&connection, "PUBLISH %b %b", channel_.data(), channel_.size(), frame.data(),
                               frame.size()) != REDIS_OK) {
            return false;
        }
    }
    // One reply is read for each command, or later batches would read the answers of this one.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!next_reply(connection)) return false;
    }
    return true;
}

}  // namespace korvel::realtime
