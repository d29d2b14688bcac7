#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "commands/app_config.h"
#include "commands/result.h"
#include "commands/token_vault.h"

namespace korvel::commands {

// The named operations the page may call. Each takes a JSON object of named arguments and answers a JSON
// value or an error text; no settings or token are kept between calls.
class HostCommands {
  public:
    using Reply = std::function<void(Result<nlohmann::ordered_json>)>;

    HostCommands(TokenVault& vault, std::string defaultServerUrl);

    // Runs `command`; `reply` is called exactly once, possibly after this returns.
    void run(std::string_view command, std::string_view argsJson, Reply reply);

  private:
    void getConfig(const nlohmann::json& args, Reply reply);
    void setConfig(const nlohmann::json& args, Reply reply);
    void saveToken(const nlohmann::json& args, Reply reply);
    void loadToken(const nlohmann::json& args, Reply reply);
    void clearToken(const nlohmann::json& args, Reply reply);

    TokenVault& vault_;
    AppConfig defaults_;
};

}  // namespace korvel::commands
