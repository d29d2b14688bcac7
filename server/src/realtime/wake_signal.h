#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>

namespace korvel::realtime {

// Wakes one coroutine that waits on a strand, from any thread. A notification sent before the wait starts is
// kept, so none is lost; several notifications before a wait count as one.
class WakeSignal : public std::enable_shared_from_this<WakeSignal> {
  public:
    explicit WakeSignal(boost::asio::any_io_executor strand) : strand_(strand), timer_(strand) {}

    // Only from a coroutine running on the strand given at construction.
    boost::asio::awaitable<void> wait() {
        if (!pending_) {
            timer_.expires_at(boost::asio::steady_timer::time_point::max());
            boost::system::error_code cancelled;
            co_await timer_.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, cancelled));
        }
        pending_ = false;
    }

    void notify() {
        // A fan-out may notify one connection many times in a row; one posted wake-up covers them all.
        if (posted_.exchange(true, std::memory_order_acq_rel)) return;
        boost::asio::post(strand_, [self = shared_from_this()] {
            self->posted_.exchange(false, std::memory_order_acq_rel);  // acquires what the notifiers wrote
            self->pending_ = true;
            self->timer_.cancel();
        });
    }

  private:
    boost::asio::any_io_executor strand_;
    boost::asio::steady_timer timer_;
    bool pending_ = false;
    std::atomic<bool> posted_ = false;
};

}  // namespace korvel::realtime
