#pragma once

#include <utility>  // first: Boost 1.74 Asio uses std::exchange without including <utility>

#include <spdlog/spdlog.h>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace korvel {

// Runs blocking work (database calls, password hashing, file reads) away from the I/O threads and resumes the
// awaiting coroutine on its own executor (the connection's strand).
class BlockingPool {
  public:
    explicit BlockingPool(std::size_t threads) : pool_(threads) {}
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;
    ~BlockingPool() { pool_.join(); }

    // Waits for the queued work to finish; called on shutdown before the storage it uses goes away.
    void join() { pool_.join(); }

    // The work runs on a pool thread while the calling coroutine is suspended, so it may use references into
    // the caller's frame. It is taken by reference: GCC 12 mis-copies closures passed by value into a
    // coroutine frame, so callers keep the work in a named local.
    template <class Fn>
    boost::asio::awaitable<std::invoke_result_t<Fn&>> run(Fn& work) {
        using Result = std::invoke_result_t<Fn&>;
        static_assert(!std::is_void_v<Result>, "blocking work must return a value");
        std::optional<Result> value;
        auto start = [this, &work, &value](auto handler) {
            boost::asio::post(pool_, [handler = std::move(handler), &work, &value]() mutable {
                std::exception_ptr failure;
                try {
                    value.emplace(work());
                } catch (...) {
                    failure = std::current_exception();
                }
                auto home = boost::asio::get_associated_executor(handler);
                boost::asio::dispatch(
                    home, [handler = std::move(handler), failure]() mutable { handler(failure); });
            });
        };
        co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable), void(std::exception_ptr)>(
            std::move(start), boost::asio::use_awaitable);
        co_return std::move(*value);
    }

    // Queues `work` without waiting for it (it must own what it uses); a failure is logged.
    template <class Fn>
    void post(Fn work) {
        boost::asio::post(pool_, logged(std::move(work)));
    }

    // A queue on the pool whose work runs one item at a time, in the order it was posted.
    using Serial = boost::asio::strand<boost::asio::thread_pool::executor_type>;
    Serial serial() { return boost::asio::make_strand(pool_.get_executor()); }

    template <class Fn>
    void post(const Serial& queue, Fn work) {
        boost::asio::post(queue, logged(std::move(work)));
    }

  private:
    template <class Fn>
    static auto logged(Fn work) {
        return [work = std::move(work)]() mutable {
            try {
                work();
            } catch (const std::exception& failure) {
                spdlog::error("background work failed: {}", failure.what());
            }
        };
    }

    boost::asio::thread_pool pool_;
};

}  // namespace korvel
