/*
 * Checks that queued commands run one at a time in arrival order, whether a reply is immediate,
 * delayed or a failure.
 */
#include <gtest/gtest.h>

#include "command_harness.h"
#include "commands/command_queue.h"

namespace korvel::testing {
namespace {

class CommandQueueTest : public CommandTest {
  protected:
    commands::CommandQueue queue{commands};
    std::vector<std::string> replies;

    // Replies are recorded as they arrive, so the vector shows completion order rather than
    // submission order.
    void submit(const std::string& command, const std::string& args = "{}") {
        queue.submit(command, args, [this, command](Result<nlohmann::ordered_json> reply) {
            replies.push_back(command + (reply.ok() ? " ok" : " failed"));
        });
    }
};

TEST_F(CommandQueueTest, CommandWaitingOnTheVaultHoldsBackTheOnesBehindIt) {
    vault.mode = FakeVault::Mode::Held;
    submit("save_token", R"({"token":"t"})");
    submit("get_config");
    submit("load_token");
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(vault.calls, 1) << "load_token must not reach the vault before save_token is done";

    // The mode changes before the release because finishing save_token starts the commands behind
    // it at once, and load_token would otherwise be held in turn.
    vault.mode = FakeVault::Mode::Available;
    vault.releaseHeld();
    EXPECT_EQ(replies, (std::vector<std::string>{"save_token ok", "get_config ok", "load_token ok"}));
}

TEST_F(CommandQueueTest, ImmediateAnswersAndFailuresKeepArrivalOrder) {
    // Fails for want of a config member; the commands behind it must still run.
    submit("set_config", "{}");
    submit("get_config");
    submit("nope");
    submit("clear_token");
    EXPECT_EQ(replies, (std::vector<std::string>{"set_config failed", "get_config ok", "nope failed",
                                                 "clear_token ok"}));
}

}  // namespace
}  // namespace korvel::testing
