#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvel::commands {

// Where the session token is kept between runs. Every operation calls its callback exactly once, possibly
// later from the event loop; an unavailable vault reads as no token and refuses to store.
class TokenVault {
  public:
    using ReadDone = std::function<void(std::optional<std::string> secret)>;
    using WriteDone = std::function<void(bool stored)>;
    using RemoveDone = std::function<void()>;

    virtual ~TokenVault() = default;
    virtual void read(ReadDone done) = 0;
    virtual void write(const std::string& secret, WriteDone done) = 0;
    virtual void remove(RemoveDone done) = 0;
};

}  // namespace korvel::commands
