#pragma once

#include <deque>
#include <string>

#include "commands/host_commands.h"

namespace korvel::commands {

// Runs host commands one at a time in arrival order, from any window: a command that waits for the vault
// holds back the ones behind it, and nothing ever spins a nested event loop.
class CommandQueue {
  public:
    explicit CommandQueue(HostCommands& commands);

    void submit(std::string command, std::string argsJson, HostCommands::Reply reply);

  private:
    struct Request {
        std::string command;
        std::string argsJson;
        HostCommands::Reply reply;
    };

    void pump();

    HostCommands& commands_;
    std::deque<Request> waiting_;
    bool running_ = false;
    bool pumping_ = false;
};

}  // namespace korvel::commands
