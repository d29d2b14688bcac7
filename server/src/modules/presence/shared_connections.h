#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "modules/presence/connection_registry.h"
#include "storage/redis_client.h"

namespace korvel::presence {

// The people connected on each node of a cluster, kept in Redis: a set of people per node and a lease per
// node that the node renews. A node whose lease runs out (it died without a goodbye) stops counting at once,
// and the first node to notice removes its set and tells its people's presence to be shown again, so they
// go offline unless they are connected elsewhere. While Redis is unreachable a node answers from its own
// sockets alone. When Redis lost its records (it restarted empty), a connection not found is not taken for
// none until every node has listed itself again, within a lease: such people are answered `unknown`.
class SharedConnections final : public ConnectionRegistry {
  public:
    // `here` lists the people with a connection on this node, to record them again when this node is listed
    // anew (Redis came back empty, or another node took this one for gone).
    SharedConnections(storage::RedisClient& redis, std::chrono::milliseconds lease,
                      std::function<std::vector<std::int64_t>()> here);
    ~SharedConnections() override;
    SharedConnections(const SharedConnections&) = delete;
    SharedConnections& operator=(const SharedConnections&) = delete;

    std::vector<Online> connected_anywhere(const std::vector<SeenHere>& people) override;
    std::chrono::milliseconds settle_time() const override { return lease_; }
    void on_people_gone(PeopleGone gone) override;

  private:
    void renew_loop();
    // Renews this node's lease and lists it; when it was not listed, records its people again if asked.
    void list_node(bool record_people);
    void reap_gone_nodes();
    std::string alive_key(const std::string& node) const;
    std::string people_key(const std::string& node) const;

    storage::RedisClient& redis_;
    const std::chrono::milliseconds lease_;
    const std::function<std::vector<std::int64_t>()> here_;
    const std::string node_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    PeopleGone gone_;
    std::thread renewer_;
};

}  // namespace korvel::presence
