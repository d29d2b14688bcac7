#pragma once

#include <atomic>
#include <cstddef>
#include <optional>

#include "util/blocking_pool.h"

namespace korvel {

// A blocking pool that holds at most `capacity` jobs at once, queued or running: expensive work a client can
// ask for (password hashing) gets threads of its own and a queue that cannot grow without end.
class BoundedPool {
  public:
    BoundedPool(std::size_t threads, std::size_t capacity) : pool_(threads), capacity_(capacity) {}

    void join() { pool_.join(); }

    // The work's result, or nothing when the pool is full (the work did not run).
    template <class Fn>
    boost::asio::awaitable<std::optional<std::invoke_result_t<Fn&>>> try_run(Fn& work) {
        if (taken_.fetch_add(1) >= capacity_) {
            taken_.fetch_sub(1);
            co_return std::nullopt;
        }
        struct Release {
            std::atomic<std::size_t>& taken;
            ~Release() { taken.fetch_sub(1); }
        } release{taken_};
        co_return co_await pool_.run(work);
    }

    // Queues `work` without waiting for it (it must own what it uses), unless the pool is full; answers
    // whether it was queued.
    template <class Fn>
    bool try_post(Fn work) {
        if (taken_.fetch_add(1) >= capacity_) {
            taken_.fetch_sub(1);
            return false;
        }
        pool_.post([&taken = taken_, work = std::move(work)]() mutable {
            struct Release {
                std::atomic<std::size_t>& taken;
                ~Release() { taken.fetch_sub(1); }
            } release{taken};
            work();
        });
        return true;
    }

  private:
    BlockingPool pool_;
    const std::size_t capacity_;
    std::atomic<std::size_t> taken_{0};
};

}  // namespace korvel
