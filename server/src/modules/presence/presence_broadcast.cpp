/*
 * Announces to everyone when the presence a person shows has changed. Sockets opening and closing
 * and people lost with another node end in mark, which gathers ids in changed_ and starts
 * write_batches unless it is already running. That coroutine takes the gathered ids as one batch,
 * has the store work out the changes on the pool, with online_of telling who is connected, and
 * sends one event per change. People whose state is unknown go to ask_again, whose timer marks
 * them once more. The sets and the writing_ flag are guarded by mutex_.
 */
#include "modules/presence/presence_broadcast.h"

#include <spdlog/spdlog.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <vector>

namespace korvel::presence {

namespace asio = boost::asio;

// executor is copied into executor_ and then moved into the timer, so executor_ has to be declared
// before ask_again_timer_.
PresenceBroadcast::PresenceBroadcast(realtime::Namespace& nsp, PresenceStore& store,
                                     ConnectionRegistry& registry, channel::KorvelEvents& events,
                                     BlockingPool& pool, asio::any_io_executor executor)
    : store_(store),
      registry_(registry),
      events_(events),
      pool_(pool),
      executor_(executor),
      ask_again_timer_(std::move(executor)) {
    registry_.on_people_gone([this](const std::vector<std::int64_t>& people) {
        for (const auto id : people) mark(id);
    });
    nsp.on_connection([this](realtime::Socket& socket) { opened(*socket.user_id()); });
    nsp.on_disconnect([this](realtime::Socket& socket, std::string_view) {
        if (const auto user_id = socket.user_id()) closed(*user_id);
    });
}

void PresenceBroadcast::opened(std::int64_t user_id) {
    // Only the first connection on this node marks the person; a second tab changes nothing.
    if (connections_.opened(user_id)) mark(user_id);
}

void PresenceBroadcast::closed(std::int64_t user_id) {
    if (connections_.closed(user_id)) mark(user_id);
}

void PresenceBroadcast::mark(std::int64_t user_id, bool chose) {
    {
        std::lock_guard lock(mutex_);
        changed_.insert(user_id);
        if (chose) chose_.insert(user_id);
        // exchange returns the old value: the first mark sees false and starts the writer, later
        // ones see true and leave their ids for its next round. So one writer runs at a time and
        // batches do not overtake each other.
        if (std::exchange(writing_, true)) return;
    }
    asio::co_spawn(executor_, write_batches(), asio::detached);
}

asio::awaitable<void> PresenceBroadcast::write_batches() {
    for (;;) {
        std::vector<std::int64_t> batch;
        std::unordered_set<std::int64_t> chose;
        {
            std::lock_guard lock(mutex_);
            if (changed_.empty()) {
                // Cleared under the lock that found changed_ empty. A mark either came earlier,
                // and its id was seen, or comes later and starts a new writer, so no id is left
                // waiting.
                writing_ = false;
                co_return;
            }
            batch.reserve(changed_.size());
            batch.assign(changed_.begin(), changed_.end());
            changed_.clear();
            chose.swap(chose_);
        }
        std::vector<std::int64_t> undecided;
        // Refers to locals of the coroutine, which stay alive in its frame while it waits for the
        // pool. They must not be touched until the run is over.
        auto write = [this, &batch, &chose, &undecided] {
            return store_.show(
                batch,
                [this, &undecided](const std::vector<std::int64_t>& people) {
                    auto answers = online_of(people);
                    for (std::size_t i = 0; i < people.size(); ++i) {
                        // Relies on the registry answering in the order asked: answers[i] belongs
                        // to people[i].
                        if (answers[i] == Online::unknown) undecided.push_back(people[i]);
                    }
                    return answers;
                },
                chose);
        };
        try {
            const auto changes = co_await pool_.run(write);
            if (!undecided.empty()) ask_again(undecided);
            for (const auto& change : changes) {
                events_.to_everyone("korvel:presence", {{"userId", std::to_string(change.user_id)},
                                                        {"status", change.shown.status},
                                                        {"statusText", change.shown.status_text}});
                // Each announcement reaches every socket; let the connections' own work run in between.
                co_await asio::post(executor_, asio::use_awaitable);
            }
        } catch (const std::exception& failure) {
            // Caught inside the loop: if a failure ended the coroutine, writing_ would stay true
            // and mark would never start another writer.
            spdlog::error("showing the presence of {} people failed: {}", batch.size(), failure.what());
        }
    }
}

std::vector<Online> PresenceBroadcast::online_of(const std::vector<std::int64_t>& people) {
    std::vector<SeenHere> seen;
    seen.reserve(people.size());
    for (const auto id : people) seen.push_back({.user_id = id, .here = connections_.is_online(id)});
    return registry_.connected_anywhere(seen);
}

void PresenceBroadcast::ask_again(const std::vector<std::int64_t>& people) {
    std::lock_guard lock(mutex_);
    const bool armed = !undecided_.empty();
    undecided_.insert(people.begin(), people.end());
    // A non-empty set means the timer is already running. Setting a new expiry would cancel that
    // wait, so later people just join the set and share it.
    if (armed) return;
    ask_again_timer_.expires_after(registry_.settle_time());
    ask_again_timer_.async_wait([this](const boost::system::error_code& error) {
        if (error) return;
        std::unordered_set<std::int64_t> due;
        {
            std::lock_guard lock(mutex_);
            // Emptying the set also lets the next ask_again arm the timer anew. mark takes mutex_
            // itself, so it is called only after this block has released it.
            due.swap(undecided_);
        }
        for (const auto id : due) mark(id);
    });
}

}  // namespace korvel::presence
