#pragma once

#include <chrono>
#include <cstddef>

namespace korvel::http {

// How long the accept loop waits after a failed accept (out of file descriptors, usually), and whether to log
// it: the wait doubles from 10 ms to one second while failures go on, and one line per ten seconds reports
// how many there were.
class AcceptBackoff {
  public:
    using Clock = std::chrono::steady_clock;

    struct Wait {
        std::chrono::milliseconds delay;
        bool report;
        std::size_t failures;  // since the last report, this one included
    };

    Wait failed(Clock::time_point now);
    void succeeded() { delay_ = kFirstDelay; }

    static constexpr std::chrono::milliseconds kFirstDelay{10};
    static constexpr std::chrono::milliseconds kLongestDelay{1000};
    static constexpr std::chrono::seconds kReportInterval{10};

  private:
    std::chrono::milliseconds delay_ = kFirstDelay;
    std::size_t unreported_ = 0;
    bool reported_ = false;
    Clock::time_point last_report_;
};

}  // namespace korvel::http
