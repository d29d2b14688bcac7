#pragma once

#include <QObject>
#include <chrono>

#include "commands/token_vault.h"

namespace korvel::commands {

// Gives every operation of another vault a deadline, so a locked or absent keyring cannot hold up the
// commands behind it: an operation past its deadline counts as the vault being unavailable, and its late
// answer is dropped. Needs a running Qt event loop.
class TimedVault final : public TokenVault {
  public:
    TimedVault(TokenVault& inner, std::chrono::milliseconds limit);

    void read(ReadDone done) override;
    void write(const std::string& secret, WriteDone done) override;
    void remove(RemoveDone done) override;

  private:
    template <class Callback, class... Fallback>
    Callback withDeadline(Callback done, Fallback... fallback);

    TokenVault& inner_;
    std::chrono::milliseconds limit_;
    QObject timers_;
};

}  // namespace korvel::commands
