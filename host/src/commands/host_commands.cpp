#include "commands/host_commands.h"

#include <array>
#include <utility>

#include "commands/config_file.h"
#include "commands/data_directory.h"
#include "commands/json_text.h"

namespace korvel::commands {
namespace {

constexpr std::string_view kVaultUnavailable =
    "cofre de credenciais indisponível; a sessão não foi persistida";

Failure invalidArgument(const std::string& reason) { return Failure{"argumento inválido: " + reason}; }

Result<std::filesystem::path> configPath() {
    const auto dir = dataDirectory();
    if (!dir.ok()) return Failure{dir.error()};
    return dir.value() / "config.json";
}

// The end of every token command: the data folder must be reachable, and the old token file goes away.
Result<nlohmann::ordered_json> forgetLegacyToken(nlohmann::ordered_json answer) {
    const auto dir = dataDirectory();
    if (!dir.ok()) return Failure{dir.error()};
    removeLegacyTokenFile(dir.value());
    return answer;
}

}  // namespace

HostCommands::HostCommands(TokenVault& vault, std::string defaultServerUrl)
    : vault_(vault), defaults_(defaultConfig(std::move(defaultServerUrl))) {}

void HostCommands::run(std::string_view command, std::string_view argsJson, Reply reply) {
    using Handler = void (HostCommands::*)(const nlohmann::json&, Reply);
    static constexpr std::array<std::pair<std::string_view, Handler>, 5> kCommands{{
        {"get_config", &HostCommands::getConfig},
        {"set_config", &HostCommands::setConfig},
        {"save_token", &HostCommands::saveToken},
        {"load_token", &HostCommands::loadToken},
        {"clear_token", &HostCommands::clearToken},
    }};
    for (const auto& [name, handler] : kCommands) {
        if (name != command) continue;
        auto args = argsJson.empty() ? Result<nlohmann::json>(nlohmann::json::object()) : parseJson(argsJson);
        if (!args.ok() || !args.value().is_object()) {
            return reply(invalidArgument("os argumentos devem ser um objeto JSON"));
        }
        return (this->*handler)(args.value(), std::move(reply));
    }
    reply(Failure{"comando desconhecido: " + std::string(command)});
}

void HostCommands::getConfig(const nlohmann::json&, Reply reply) {
    const auto path = configPath();
    if (!path.ok()) return reply(Failure{path.error()});
    const auto config = readConfigFile(path.value(), defaults_);
    if (!config.ok()) return reply(Failure{config.error()});
    reply(configToJson(config.value()));
}

void HostCommands::setConfig(const nlohmann::json& args, Reply reply) {
    const auto member = args.find("config");
    if (member == args.end()) return reply(invalidArgument("config ausente"));
    if (!member->is_object()) return reply(invalidArgument("config deve ser um objeto"));
    const auto config = configFromJson(*member, defaults_);
    if (!config.ok()) return reply(invalidArgument("config." + config.error()));

    const auto path = configPath();
    if (!path.ok()) return reply(Failure{path.error()});
    const auto written = writeConfigFile(path.value(), config.value());
    if (!written.ok()) return reply(Failure{written.error()});
    reply(nlohmann::ordered_json(nullptr));
}

void HostCommands::saveToken(const nlohmann::json& args, Reply reply) {
    const auto member = args.find("token");
    if (member == args.end()) return reply(invalidArgument("token ausente"));
    if (!member->is_string()) return reply(invalidArgument("token deve ser texto"));
    vault_.write(member->get<std::string>(), [reply](bool stored) {
        if (!stored) return reply(Failure{std::string(kVaultUnavailable)});
        reply(forgetLegacyToken(nullptr));
    });
}

void HostCommands::loadToken(const nlohmann::json&, Reply reply) {
    vault_.read([reply](std::optional<std::string> secret) {
        // An empty secret is what a cleared session may leave behind: it means no token.
        if (secret && !secret->empty()) return reply(nlohmann::ordered_json(*secret));
        reply(forgetLegacyToken(nullptr));
    });
}

void HostCommands::clearToken(const nlohmann::json&, Reply reply) {
    vault_.remove([reply] { reply(forgetLegacyToken(nullptr)); });
}

}  // namespace korvel::commands
