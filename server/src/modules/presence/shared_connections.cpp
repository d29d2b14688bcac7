#include "modules/presence/shared_connections.h"

#include <spdlog/spdlog.h>

#include <charconv>

#include "realtime/engine_server.h"

namespace korvel::presence {
namespace {

constexpr std::string_view kNodes = "korvel:presence:nodes";
constexpr std::string_view kPrefix = "korvel:presence:";
// Set for a lease while the nodes list themselves again after Redis lost its records (see the script below).
constexpr std::string_view kUnsettled = "korvel:presence:unsettled";

// Records, for each person, whether this node has them connected, and answers for each "1" (connected on some
// node whose lease holds), "0" (nowhere) or "2" (not found, but Redis lost its records less than a lease ago
// and some node may not have listed itself again yet). Runs inside Redis, so every set is read at one
// instant. KEYS[1]: the nodes; ARGV: key prefix, this node, the lease in ms, then an id and "1" or "0" for
// each person.
constexpr std::string_view kRecordAndAsk = R"(
local prefix, me = ARGV[1], ARGV[2]
if redis.call('SISMEMBER', KEYS[1], me) == 0 then
  redis.call('SET', prefix .. 'unsettled', '1', 'PX', ARGV[3])
end
local settled = redis.call('EXISTS', prefix .. 'unsettled') == 0
local others = {}
for _, node in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if node ~= me and redis.call('EXISTS', prefix .. 'alive:' .. node) == 1 then
    table.insert(others, prefix .. 'people:' .. node)
  end
end
local own = prefix .. 'people:' .. me
local answers = {}
for i = 4, #ARGV, 2 do
  local id, answer = ARGV[i], '1'
  if ARGV[i + 1] == '1' then
    redis.call('SADD', own, id)
  else
    redis.call('SREM', own, id)
    answer = settled and '0' or '2'
    for _, people in ipairs(others) do
      if redis.call('SISMEMBER', people, id) == 1 then
        answer = '1'
        break
      end
    end
  end
  table.insert(answers, answer)
end
return answers)";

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

std::vector<Online> SharedConnections::connected_anywhere(const std::vector<SeenHere>& people) {
    std::vector<std::string> command{
        "EVAL", std::string(kRecordAndAsk),    "1", std::string(kNodes), std::string(kPrefix),
        node_,  std::to_string(lease_.count())};
    for (const auto& person : people) {
        command.push_back(std::to_string(person.user_id));
        command.emplace_back(person.here ? "1" : "0");
    }
    const auto reply = redis_.run(command);
    std::vector<Online> answers;
    answers.reserve(people.size());
    for (std::size_t i = 0; i < people.size(); ++i) {
        if (reply && reply->items.size() == people.size()) {
            const auto& answer = reply->items[i];
            answers.push_back(answer == "1" ? Online::yes : answer == "0" ? Online::no : Online::unknown);
        } else {
            // Redis unreachable (the client says so in the log): this node alone answers.
            answers.push_back(people[i].here ? Online::yes : Online::no);
        }
    }
    return answers;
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
    // Until every node has done the same, a connection not found may yet exist.
    redis_.run({"SET", std::string(kUnsettled), "1", "PX", std::to_string(lease_.count())});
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
