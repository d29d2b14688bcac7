#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "presence/connection_counter.h"
#include "presence/presence_store.h"
#include "realtime/korvel_events.h"
#include "util/blocking_pool.h"

namespace korvel::realtime {

// Shows a person online from their first connection on and offline after their last, and tells everyone
// ("korvel:presence"). The changes are written in batches on the blocking pool, one batch at a time, each
// taking every person whose connections changed while the previous one was written: a reconnecting crowd
// costs a few transactions instead of one per person, and a person who comes and goes within one batch is
// not announced at all. Each batch reads the connection counts when it is written, so the last write always
// matches the current count.
class PresenceBroadcast {
  public:
    PresenceBroadcast(presence::PresenceStore& store, KorvelEvents& events, BlockingPool& pool,
                      boost::asio::any_io_executor executor)
        : store_(store), events_(events), pool_(pool), executor_(std::move(executor)) {}
    PresenceBroadcast(const PresenceBroadcast&) = delete;
    PresenceBroadcast& operator=(const PresenceBroadcast&) = delete;

    void opened(std::int64_t user_id);
    void closed(std::int64_t user_id);

  private:
    void mark(std::int64_t user_id);
    boost::asio::awaitable<void> write_batches();

    presence::PresenceStore& store_;
    KorvelEvents& events_;
    BlockingPool& pool_;
    boost::asio::any_io_executor executor_;
    presence::ConnectionCounter connections_;

    std::mutex mutex_;
    std::unordered_set<std::int64_t> changed_;
    bool writing_ = false;
};

}  // namespace korvel::realtime
