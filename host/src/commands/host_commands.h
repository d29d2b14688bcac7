#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "commands/app_config.h"
#include "commands/result.h"
#include "commands/token_vault.h"

namespace korvel::commands {

// The named operations the page may call. Each takes a JSON object of named arguments and answers a JSON
// value or an error text; no settings or token are kept between calls.
class HostCommands {
  public:
    using Reply = std::function<void(Result<nlohmann::ordered_json>)>;

    // What the commands need of the running program and the user's session.
    struct Session {
        // The program that start at login runs.
        std::filesystem::path executable;
        std::function<std::optional<std::uint64_t>()> idleMilliseconds;
        // Asks the program to end with status 0 once the current reply is out.
        std::function<void()> quit;
    };

    HostCommands(TokenVault& vault, std::string defaultServerUrl, Session session);

    // Runs `command`; `reply` is called exactly once, possibly after this returns.
    void run(std::string_view command, std::string_view argsJson, Reply reply);

    // The names `run` knows.
    static std::span<const std::string_view> names();

  private:
    using Handler = void (HostCommands::*)(const nlohmann::json&, Reply);
    static const std::array<std::pair<std::string_view, Handler>, 9> kCommands;

    void getConfig(const nlohmann::json& args, Reply reply);
    void setConfig(const nlohmann::json& args, Reply reply);
    void saveToken(const nlohmann::json& args, Reply reply);
    void loadToken(const nlohmann::json& args, Reply reply);
    void clearToken(const nlohmann::json& args, Reply reply);
    void isAutostart(const nlohmann::json& args, Reply reply);
    void setAutostart(const nlohmann::json& args, Reply reply);
    void systemIdleSeconds(const nlohmann::json& args, Reply reply);
    void quitApp(const nlohmann::json& args, Reply reply);

    TokenVault& vault_;
    AppConfig defaults_;
    Session session_;
};

}  // namespace korvel::commands
