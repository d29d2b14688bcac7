/*
 * Spreads subscriber sockets over I/O threads and, from the command thread, connects them, reads
 * what they recorded and shuts them down. connect() deals the clients out to the shards in turn
 * and starts a first batch; a client that settles then starts another through ConnectProgress and
 * StartQueue. Clients run on their shard's thread, so the command thread posts work for them to
 * its io_context, or reads their arrivals under the shard's arrivalsGuard. Once close() has run,
 * the threads are gone and no more sockets can be connected.
 */
#include "load_worker.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "clock.h"

namespace korvel::load {

namespace asio = boost::asio;

namespace {

// Every socket settles within its own connect time-out; this only guards against a socket that never does.
constexpr auto kConnectCommandLimit = std::chrono::seconds(40);
// Sockets are opened this many at a time, the next as soon as one settles: thousands of handshakes at once
// overflow the listening socket's queue, and the kernel's retransmission back-off then decides the figure.
constexpr std::size_t kConnectingAtOnce = 256;
constexpr auto kAwaitPollInterval = std::chrono::milliseconds(2);
// Lets the servers see the sockets close before the process goes, as the Node generator does.
constexpr auto kCloseGrace = std::chrono::milliseconds(50);

// "http://host:port[/...]" → the TCP endpoint and the Host header.
ServerAddress resolveServer(const std::string& url) {
    constexpr std::string_view kScheme = "http://";
    std::string_view rest(url);
    if (!rest.starts_with(kScheme)) throw std::invalid_argument("the server address must start with http://");
    rest.remove_prefix(kScheme.size());
    const auto authority = rest.substr(0, rest.find('/'));
    const auto colon = authority.rfind(':');
    if (colon == std::string_view::npos) throw std::invalid_argument("the server address needs a port");
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    const auto found = resolver.resolve(authority.substr(0, colon), authority.substr(colon + 1));
    if (found.empty()) throw std::runtime_error("the server address resolves to nothing");
    return {found.begin()->endpoint(), std::string(authority)};
}

// The sockets of one "connect" command not started yet, each with the I/O context it runs on.
class StartQueue {
  public:
    // Takes no lock, so every client must be added before the first startNext().
    void add(asio::io_context& io, Client* client) { waiting_.emplace_back(&io, client); }

    void startNext() {
        std::pair<asio::io_context*, Client*> next;
        {
            std::lock_guard lock(mutex_);
            if (started_ == waiting_.size()) return;
            next = waiting_[started_++];
        }
        // start() must run on the client's own thread, while this may be called from another
        // shard's thread when a socket there settles.
        asio::post(*next.first, [client = next.second] { client->start(); });
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<asio::io_context*, Client*>> waiting_;
    std::size_t started_ = 0;
};

}  // namespace

LoadWorker::LoadWorker(unsigned threads) {
    for (unsigned index = 0; index < std::max(threads, 1U); ++index) {
        // A list keeps each shard at its address, which the thread holds by reference. The shard's
        // work guard keeps run() from returning while there are no sockets.
        auto& shard = shards_.emplace_back();
        shard.thread = std::thread([&shard] { shard.io.run(); });
    }
}

LoadWorker::~LoadWorker() { stop(); }

ConnectResult LoadWorker::connect(const std::string& url, std::vector<Subscriber> users) {
    const double started = nowMs();
    const auto server = std::make_shared<const ServerAddress>(resolveServer(url));
    const auto queue = std::make_shared<StartQueue>();
    const auto progress = std::make_shared<ConnectProgress>(users.size(), [queue] { queue->startNext(); });
    std::vector<Shard*> order;
    for (auto& shard : shards_) order.push_back(&shard);
    for (auto& user : users) {
        // nextShard_ carries on across connect commands: with two shards, three users and then one
        // more land on shards 0, 1, 0 and then 1.
        auto& shard = *order[nextShard_++ % order.size()];
        auto client = std::make_unique<Client>(shard.io, std::move(user), server, progress, shard.state);
        queue->add(shard.io, client.get());
        std::lock_guard lock(shard.state.arrivalsGuard);
        shard.clients.push_back(std::move(client));
    }
    for (std::size_t i = 0; i < kConnectingAtOnce; ++i) queue->startNext();
    progress->waitUntil(std::chrono::steady_clock::now() + kConnectCommandLimit);
    // With 100 users, 97 of them settled and 2 of those failed, the result is 2 + (100 - 97) = 5
    // failed.
    const auto outcome = progress->outcome();
    return {
        .started = started,
        .connectedAt = users.empty() ? started : outcome.lastSettledAt,
        // A socket still undecided at the limit has not connected.
        .failed = outcome.failed + (users.size() - outcome.settled),
    };
}

// Only arrival times are cleared; the dropped and presence counts run on.
void LoadWorker::resetArrivals() {
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.state.arrivalsGuard);
        for (auto& client : shard.clients) client->clearArrivals();
    }
}

// Two sockets with arrivals [5, 9] and [7, 8] and a count of 2 give 2 complete, 4 deliveries,
// firstAt 5, lastAt 9 and lastFirstAt 7.
DeliveryStatus LoadWorker::deliveryStatus(const std::string& conversationId, std::size_t count) {
    DeliveryStatus status;
    bool everyoneHasOne = true;
    for (auto& shard : shards_) {
        status.dropped += shard.state.dropped.load(std::memory_order_relaxed);
        std::lock_guard lock(shard.state.arrivalsGuard);
        for (const auto& client : shard.clients) {
            const auto* times = client->arrivalsOf(conversationId);
            if (times == nullptr) continue;
            status.sockets += 1;
            status.deliveries += times->size();
            if (times->size() >= count) status.complete += 1;
            if (times->empty()) {
                everyoneHasOne = false;
                continue;
            }
            // Each list is appended to by one thread from a monotonic clock, so its front and back
            // are its extremes.
            status.firstAt = std::min(status.firstAt.value_or(times->front()), times->front());
            status.lastAt = std::max(status.lastAt.value_or(times->back()), times->back());
            status.lastFirstAt = std::max(status.lastFirstAt.value_or(times->front()), times->front());
        }
    }
    if (!everyoneHasOne) status.lastFirstAt.reset();
    return status;
}

DeliveryStatus LoadWorker::awaitDeliveries(const std::string& conversationId, std::size_t count,
                                           double deadlineMs) {
    for (;;) {
        auto status = deliveryStatus(conversationId, count);
        // Without a member socket 0 equals 0 and this returns at once. A dropped socket still
        // counts as a member, so one that is short of deliveries holds the wait until the
        // deadline.
        if (status.complete == status.sockets || nowMs() >= deadlineMs) return status;
        std::this_thread::sleep_for(kAwaitPollInterval);
    }
}

Latencies LoadWorker::latencies(const std::string& conversationId, const std::vector<double>& sendTimes) {
    Latencies result;
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.state.arrivalsGuard);
        for (const auto& client : shard.clients) {
            const auto* times = client->arrivalsOf(conversationId);
            if (times == nullptr) continue;
            // Three sends and two arrivals give two latencies and one missing. Arrivals left from
            // before the first send would shift the pairs, so they have to be reset first.
            const auto matched = std::min(times->size(), sendTimes.size());
            for (std::size_t k = 0; k < matched; ++k) result.latencies.push_back((*times)[k] - sendTimes[k]);
            result.missing += sendTimes.size() - matched;
        }
    }
    return result;
}

PresenceCounts LoadWorker::presence() {
    PresenceCounts counts;
    for (auto& shard : shards_) {
        counts.received += shard.state.presenceReceived.load(std::memory_order_relaxed);
        counts.duplicates += shard.state.presenceDuplicates.load(std::memory_order_relaxed);
    }
    return counts;
}

void LoadWorker::close() {
    for (auto& shard : shards_) {
        asio::post(shard.io, [&shard] {
            std::lock_guard lock(shard.state.arrivalsGuard);
            for (auto& client : shard.clients) client->close();
        });
    }
    // stop() abandons handlers that have not run yet, so the posted closes need this time as well.
    std::this_thread::sleep_for(kCloseGrace);
    stop();
}

// Every context is stopped before the first join, so the threads wind down together. A second
// call, as when the destructor follows close(), finds nothing left to join.
void LoadWorker::stop() {
    for (auto& shard : shards_) {
        shard.work.reset();
        shard.io.stop();
    }
    for (auto& shard : shards_) {
        if (shard.thread.joinable()) shard.thread.join();
    }
}

}  // namespace korvel::load
