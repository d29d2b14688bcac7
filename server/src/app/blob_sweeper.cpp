/*
 * Runs the collector's sweep on a background thread once per interval and logs what went, until
 * the thread is told to stop.
 */
#include "app/blob_sweeper.h"

#include <spdlog/spdlog.h>

#include <condition_variable>
#include <mutex>

#include "util/clock.h"

namespace korvel::app {

BlobSweeper::BlobSweeper(storage::BlobCollector& collector, std::chrono::seconds interval,
                         std::chrono::seconds grace)
    : collector_(collector),
      interval_(interval),
      grace_(grace),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

void BlobSweeper::run(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    // wait_for returns the predicate, so false on a timeout and on a stop alike; stop_requested()
    // is what ends the loop. The first sweep comes one interval after start.
    while (!stopped.wait_for(lock, stop, interval_, [] { return false; }) && !stop.stop_requested()) {
        try {
            if (const auto removed = collector_.sweep(now_ms(), grace_))
                spdlog::info("removed {} stored files nothing refers to", removed);
        } catch (const std::exception& failure) {
            spdlog::warn("sweeping stored files failed: {}", failure.what());
        }
    }
}

}  // namespace korvel::app
