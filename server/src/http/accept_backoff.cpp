/*
 * Spaces out retries after failed accepts and rations their log reports.
 */
#include "http/accept_backoff.h"

#include <algorithm>

namespace korvel::http {

AcceptBackoff::Wait AcceptBackoff::failed(Clock::time_point now) {
    ++unreported_;
    // Built before the doubling, so the first failure waits 10 ms, the second 20.
    Wait wait{delay_, false, unreported_};
    delay_ = std::min(delay_ * 2, kLongestDelay);
    if (!reported_ || now - last_report_ >= kReportInterval) {
        wait.report = true;
        reported_ = true;
        last_report_ = now;
        unreported_ = 0;
    }
    return wait;
}

}  // namespace korvel::http
