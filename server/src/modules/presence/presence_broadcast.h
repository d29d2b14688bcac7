#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "modules/channel/korvel_events.h"
#include "modules/presence/connection_counter.h"
#include "modules/presence/connection_registry.h"
#include "modules/presence/presence_store.h"
#include "util/blocking_pool.h"

namespace korvel::presence {

// Shows a person online from their first connection on and offline after their last, and tells everyone
// ("korvel:presence"). The changes are written in batches on the blocking pool, one batch at a time, each
// taking every person whose connections changed while the previous one was written: a reconnecting crowd
// costs a few transactions instead of one per person, and a person who comes and goes within one batch is
// not announced at all. Each batch reads the connection counts when it is written, so the last write always
// matches the current count; in a cluster the counts of every node are read, so a person connected to two
// nodes stays online when one of those connections goes.
class PresenceBroadcast {
  public:
    // Follows the sockets of `nsp` (signed in) from its construction on.
    PresenceBroadcast(realtime::Namespace& nsp, PresenceStore& store, ConnectionRegistry& registry,
                      channel::KorvelEvents& events, BlockingPool& pool,
                      boost::asio::any_io_executor executor);
    PresenceBroadcast(const PresenceBroadcast&) = delete;
    PresenceBroadcast& operator=(const PresenceBroadcast&) = delete;

    // The person has chosen their presence (recorded in the store): shown and told to everyone by the same
    // writer, in turn with the connections' changes, so the last announcement is always the latest state.
    void chosen(std::int64_t user_id) { mark(user_id, true); }
    // The people with a connection open on this node.
    std::vector<std::int64_t> here() { return connections_.people(); }

  private:
    void opened(std::int64_t user_id);
    void closed(std::int64_t user_id);
    void mark(std::int64_t user_id, bool chose = false);
    boost::asio::awaitable<void> write_batches();
    std::vector<Online> online_of(const std::vector<std::int64_t>& people);
    // The people the registry could not tell about are asked again once it can.
    void ask_again(const std::vector<std::int64_t>& people);

    PresenceStore& store_;
    ConnectionRegistry& registry_;
    channel::KorvelEvents& events_;
    BlockingPool& pool_;
    boost::asio::any_io_executor executor_;
    ConnectionCounter connections_;

    std::mutex mutex_;
    std::unordered_set<std::int64_t> changed_;
    std::unordered_set<std::int64_t> chose_;  // of `changed_`, those who chose; announced even if unchanged
    bool writing_ = false;
    std::unordered_set<std::int64_t> undecided_;
    boost::asio::steady_timer ask_again_timer_;
};

}  // namespace korvel::presence
