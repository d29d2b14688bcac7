/*
 * Forwards vault operations to an inner vault and races each one against a timer. A read that runs
 * out of time gives no secret, and a write gives false.
 */
#include "commands/timed_vault.h"

#include <QTimer>
#include <memory>

namespace korvel::commands {

TimedVault::TimedVault(TokenVault& inner, std::chrono::milliseconds limit) : inner_(inner), limit_(limit) {}

// Whichever comes first, the inner answer or the deadline, reaches `done`; the other is ignored.
template <class Callback, class... Fallback>
Callback TimedVault::withDeadline(Callback done, Fallback... fallback) {
    // Shared by both lambdas, since either may outlive this call; exchange returns false to the
    // first one and true to the second.
    auto settled = std::make_shared<bool>(false);
    // timers_ is the context object, so destroying this vault cancels its pending deadlines.
    QTimer::singleShot(limit_, &timers_, [settled, done, fallback...] {
        if (std::exchange(*settled, true)) return;
        done(fallback...);
    });
    return [settled, done](auto... answer) {
        if (std::exchange(*settled, true)) return;
        done(answer...);
    };
}

void TimedVault::read(ReadDone done) {
    inner_.read(withDeadline(std::move(done), std::optional<std::string>()));
}

void TimedVault::write(const std::string& secret, WriteDone done) {
    inner_.write(secret, withDeadline(std::move(done), false));
}

void TimedVault::remove(RemoveDone done) { inner_.remove(withDeadline(std::move(done))); }

}  // namespace korvel::commands
