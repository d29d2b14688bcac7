#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/host_commands.h"
#include "commands/token_vault.h"

namespace korvel::testing {

// An in-memory vault that can also be unavailable, never answer, or hold its answers until released.
class FakeVault final : public commands::TokenVault {
  public:
    enum class Mode { Available, Unavailable, Silent, Held };

    Mode mode = Mode::Available;
    std::optional<std::string> stored;
    int calls = 0;

    void read(ReadDone done) override;
    void write(const std::string& secret, WriteDone done) override;
    void remove(RemoveDone done) override;
    // Answers every operation that Mode::Held kept back, oldest first.
    void releaseHeld();

  private:
    void answer(std::function<void()> available, std::function<void()> unavailable);
    std::vector<std::function<void()>> held_;
};

// A fresh XDG_CONFIG_HOME per test, so the data folder is always <temp>/app.lumora.korvel.
class CommandTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dataDir() const { return root_ / "config" / "app.lumora.korvel"; }
    std::filesystem::path configHome() const { return root_ / "config"; }
    void writeFile(const std::filesystem::path& file, const std::string& text) const;
    std::string readFile(const std::filesystem::path& file) const;

    // Runs one command to its reply, letting the event loop turn while it waits.
    Result<nlohmann::ordered_json> run(commands::HostCommands& on, std::string_view command,
                                       std::string_view args = "{}");
    Result<nlohmann::ordered_json> run(std::string_view command, std::string_view args = "{}") {
        return run(commands, command, args);
    }

    static constexpr const char* kServerUrl = "http://service.test:8080";
    static constexpr const char* kExecutable = "/opt/Korvel 100%/korvel";

    // The session the commands see: idle time as set here, quit requests counted.
    commands::HostCommands::Session session() {
        return {.executable = kExecutable,
                .idleMilliseconds = [this] { return idleMilliseconds; },
                .quit = [this] { ++quitRequests; }};
    }

    std::optional<std::uint64_t> idleMilliseconds;
    int quitRequests = 0;
    FakeVault vault;
    commands::HostCommands commands{vault, kServerUrl, session()};

  private:
    std::filesystem::path root_;
    std::optional<std::string> savedXdg_;
    std::optional<std::string> savedHome_;
};

}  // namespace korvel::testing
