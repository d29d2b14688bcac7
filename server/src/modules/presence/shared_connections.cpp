#include "modules/presence/shared_connections.h"

#include <spdlog/spdlog.h>

#include <charconv>

#include "realtime/engine_server.h"

namespace korvel::presence {
namespace {

constexpr std::string_view kNodes = "korvel:presence:nodes";
constexpr std::string_view kPrefix = "korvel:presence:";

// 1 when some node whose lease holds has the person in its set. Runs inside Redis, so the nodes and their
// sets are read at one instant.
constexpr std::string_view kConnectedAnywhere = R"(
for _, node in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if redis.call('EXISTS', ARGV[2] .. 'alive:' .. node) == 1 and
     redis.call('SISMEMBER', ARGV[2] .. 'people:' .. node, ARGV[1]) == 1 then
    return 1
  end
end
return 0)";

std::vector<std::int64_t> user_ids(const std::vector<std::string>& texts) {
    std::vector<std::int64_t> ids;
    for (const auto& text : texts) {
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (error == std::errc() && end == text.data() + text.size()) ids.push_back(id);
    }
    return ids;
}

}  // namespace

SharedConnections::SharedConnections(storage::RedisClient& redis, std::chrono::milliseconds lease,
                                     std::function<std::vector<std::int64_t>()> here)
    : redis_(redis), lease_(lease), here_(std::move(here)), node_(realtime::random_id()) {
    list_node(false);  // nobody is connected yet, and the list of people may not be ready
    renewer_ = std::thread([this] { renew_loop(); });
}

SharedConnections::~SharedConnections() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    renewer_.join();
    // A goodbye: the others need not wait for the lease.
    redis_.run({"SREM", std::string(kNodes), node_});
    redis_.run({"DEL", alive_key(node_), people_key(node_)});
}

void SharedConnections::on_people_gone(PeopleGone gone) {
    std::lock_guard lock(mutex_);
    gone_ = std::move(gone);
}

bool SharedConnections::connected_anywhere(std::int64_t user_id, bool here) {
    const auto id = std::to_string(user_id);
    const auto recorded = redis_.run({here ? "SADD" : "SREM", people_key(node_), id});
    // Connected here is connected, whatever Redis knows yet (a Redis that came back empty lists this node
    // again at its next renewal, a third of the lease later).
    if (here) return true;
    auto anywhere = recorded ? redis_.run({"EVAL", std::string(kConnectedAnywhere), "1", std::string(kNodes),
                                           id, std::string(kPrefix)})
                             : std::nullopt;
    // Redis unreachable (the client says so in the log): this node alone answers.
    return anywhere && anywhere->integer == 1;
}

std::string SharedConnections::alive_key(const std::string& node) const {
    return std::string(kPrefix) + "alive:" + node;
}

std::string SharedConnections::people_key(const std::string& node) const {
    return std::string(kPrefix) + "people:" + node;
}

void SharedConnections::renew_loop() {
    const auto period = lease_ / 3;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
        lock.unlock();
        list_node(true);
        reap_gone_nodes();
        lock.lock();
    }
}

void SharedConnections::list_node(bool record_people) {
    if (!redis_.run({"SET", alive_key(node_), "1", "PX", std::to_string(lease_.count())})) return;
    const auto added = redis_.run({"SADD", std::string(kNodes), node_});
    // Listed anew: Redis came back empty, or another node took this one for gone and removed its people,
    // who are recorded again.
    if (!record_people || !added || added->integer != 1) return;
    std::vector<std::string> command{"SADD", people_key(node_)};
    for (const auto id : here_()) command.push_back(std::to_string(id));
    if (command.size() > 2) redis_.run(command);
}

void SharedConnections::reap_gone_nodes() {
    const auto nodes = redis_.run({"SMEMBERS", std::string(kNodes)});
    if (!nodes) return;
    for (const auto& node : nodes->items) {
        if (node == node_) continue;
        const auto alive = redis_.run({"EXISTS", alive_key(node)});
        if (!alive || alive->integer != 0) continue;
        // Only the node whose removal succeeds tells the gone node's people; the others find it removed.
        const auto removed = redis_.run({"SREM", std::string(kNodes), node});
        if (!removed || removed->integer != 1) continue;
        const auto people = redis_.run({"SMEMBERS", people_key(node)});
        redis_.run({"DEL", people_key(node)});
        if (!people || people->items.empty()) continue;
        spdlog::info("node {} is gone: showing the presence of its {} people again", node,
                     people->items.size());
        PeopleGone gone;
        {
            std::lock_guard lock(mutex_);
            gone = gone_;
        }
        if (gone) gone(user_ids(people->items));
    }
}

}  // namespace korvel::presence
