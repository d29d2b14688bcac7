#pragma once

#include <chrono>
#include <stop_token>
#include <thread>

#include "storage/blob_collector.h"

namespace korvel::app {

// Sweeps unreferenced blobs away on a thread of its own, every `interval` from start. Stops (waiting for a
// sweep under way) when destroyed, so it goes before the modules whose references it reads.
class BlobSweeper {
  public:
    BlobSweeper(storage::BlobCollector& collector, std::chrono::seconds interval, std::chrono::seconds grace);

  private:
    void run(const std::stop_token& stop);

    storage::BlobCollector& collector_;
    const std::chrono::seconds interval_;
    const std::chrono::seconds grace_;
    std::jthread thread_;  // last: it uses the members above
};

}  // namespace korvel::app
