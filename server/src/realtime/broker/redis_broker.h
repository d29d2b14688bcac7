#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "realtime/broker/broker.h"

struct redisContext;

namespace korvel::realtime {

struct RedisAddress {
    std::string host;
    std::uint16_t port = 6379;
};

// Fans out through Redis pub/sub: every node publishes to and subscribes to one channel and skips its own
// frames, which it delivered locally already. hiredis offers blocking connections only, so subscribing and
// publishing each run on a thread of their own and the I/O threads merely queue frames. While Redis is away
// the node keeps serving its own sockets, drops what it could not publish and reconnects with a back-off.
class RedisBroker : public Broker {
  public:
    explicit RedisBroker(RedisAddress address, std::string channel = "korvel:realtime");
    ~RedisBroker() override;
    RedisBroker(const RedisBroker&) = delete;
    RedisBroker& operator=(const RedisBroker&) = delete;

    void start(Delivery deliver) override;
    void publish(Envelope envelope) override;

    const std::string& node_id() const { return node_id_; }

  private:
    struct ContextDeleter {
        void operator()(redisContext* context) const;
    };
    using Connection = std::unique_ptr<redisContext, ContextDeleter>;

    Connection connect(const char* role);
    // Sleeps for the back-off of the given attempt; false when the broker stops meanwhile.
    bool wait_before_retry(unsigned attempt);
    // A thread blocked reading from a connection is woken by shutting its socket down at stop.
    bool watch(int fd);
    void unwatch(int fd);

    void subscribe_loop();
    void read_messages(redisContext& connection);
    void publish_loop();
    bool publish_batch(redisContext& connection, std::deque<std::string>& frames);

    const RedisAddress address_;
    const std::string channel_;
    const std::string node_id_;
    Delivery deliver_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<std::string> outbox_;
    std::size_t dropped_ = 0;
    std::set<int> watched_fds_;

    std::thread subscriber_;
    std::thread publisher_;
};

}  // namespace korvel::realtime
