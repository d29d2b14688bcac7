#include "commands/command_queue.h"

#include <utility>

namespace korvel::commands {

CommandQueue::CommandQueue(HostCommands& commands) : commands_(commands) {}

void CommandQueue::submit(std::string command, std::string argsJson, HostCommands::Reply reply) {
    waiting_.push_back({std::move(command), std::move(argsJson), std::move(reply)});
    pump();
}

// A command that answers at once re-enters here from its reply; the flag turns that recursion into the loop.
void CommandQueue::pump() {
    if (pumping_) return;
    pumping_ = true;
    while (!running_ && !waiting_.empty()) {
        auto request = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        commands_.run(request.command, request.argsJson,
                      [this, reply = std::move(request.reply)](Result<nlohmann::ordered_json> answer) {
                          reply(std::move(answer));
                          running_ = false;
                          pump();
                      });
    }
    pumping_ = false;
}

}  // namespace korvel::commands
