#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client.h"

namespace korvel::load {

struct ConnectResult {
    double started;
    double connectedAt;
    std::size_t failed;
};

// Where the member sockets of one conversation stand. The times are null when no socket (or, for
// `lastFirstAt`, not every socket) has a delivery.
struct DeliveryStatus {
    std::size_t sockets = 0;
    std::uint64_t dropped = 0;
    std::size_t complete = 0;
    std::size_t deliveries = 0;
    std::optional<double> firstAt;
    std::optional<double> lastAt;
    // When the slowest socket got its first delivery: how long until every socket was subscribed.
    std::optional<double> lastFirstAt;
};

// "korvel:presence" announcements the sockets received, and those among them that repeat the last one their
// socket heard of the same person (same status and status line).
struct PresenceCounts {
    std::uint64_t received = 0;
    std::uint64_t duplicates = 0;
};

struct Latencies {
    std::vector<double> latencies;
    std::size_t missing = 0;
};

// The subscriber sockets of one generator process, spread over a few I/O threads (one io_context each, many
// sockets per thread). The public functions are called from one command thread.
class LoadWorker {
  public:
    explicit LoadWorker(unsigned threads);
    ~LoadWorker();
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    // Connects every user (`url` is the server's http:// address) and returns once each has connected or
    // failed.
    ConnectResult connect(const std::string& url, std::vector<Subscriber> users);
    void resetArrivals();
    // Waits until every member socket of the conversation holds `count` deliveries, or the deadline passes.
    DeliveryStatus awaitDeliveries(const std::string& conversationId, std::size_t count, double deadlineMs);
    // The k-th delivery on each socket is the k-th send: one WebSocket keeps the order and loses nothing.
    Latencies latencies(const std::string& conversationId, const std::vector<double>& sendTimes);
    PresenceCounts presence();
    // Closes every socket and stops the threads.
    void close();

  private:
    struct Shard {
        boost::asio::io_context io{1};
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
        ShardState state;
        // Only ever grows, under state.arrivalsGuard, so the I/O thread's clients stay put.
        std::vector<std::unique_ptr<Client>> clients;
        std::thread thread;
    };

    DeliveryStatus deliveryStatus(const std::string& conversationId, std::size_t count);
    void stop();

    std::list<Shard> shards_;
    std::size_t nextShard_ = 0;
};

}  // namespace korvel::load
