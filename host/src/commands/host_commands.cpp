/*
 * Dispatches named commands from a table to member functions and gives each answer through a Reply
 * callback. run parses the arguments into a JSON object before it calls the handler, so handlers
 * check only their own members. Settings commands go to the config file on each call, token
 * commands go to the vault and may answer later, and the rest use the platform functions or the
 * Session callbacks. Failures travel as texts in the same Reply.
 */
#include "commands/host_commands.h"

#include <array>
#include <utility>

#include "commands/config_file.h"
#include "commands/data_directory.h"
#include "commands/json_text.h"
#include "platform/start_at_login.h"

namespace korvel::commands {
namespace {

constexpr std::string_view kVaultUnavailable =
    "cofre de credenciais indisponível; a sessão não foi persistida";

Failure invalidArgument(const std::string& reason) { return Failure{"argumento inválido: " + reason}; }

// Because this goes through dataDirectory, even reading the settings creates the data folder when
// it is missing.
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

// run dispatches through this table and names() lists it, so a new command needs an entry here and
// a larger array size.
const std::array<std::pair<std::string_view, HostCommands::Handler>, 9> HostCommands::kCommands{{
    {"get_config", &HostCommands::getConfig},
    {"set_config", &HostCommands::setConfig},
    {"save_token", &HostCommands::saveToken},
    {"load_token", &HostCommands::loadToken},
    {"clear_token", &HostCommands::clearToken},
    {"is_autostart", &HostCommands::isAutostart},
    {"set_autostart", &HostCommands::setAutostart},
    {"system_idle_seconds", &HostCommands::systemIdleSeconds},
    {"quit_app", &HostCommands::quitApp},
}};

HostCommands::HostCommands(TokenVault& vault, std::string defaultServerUrl, Session session)
    : vault_(vault), defaults_(defaultConfig(std::move(defaultServerUrl))), session_(std::move(session)) {}

std::span<const std::string_view> HostCommands::names() {
    // Built on the first call and kept static, since the returned span only points at the array.
    static const auto names = [] {
        std::array<std::string_view, kCommands.size()> all{};
        for (std::size_t i = 0; i < kCommands.size(); ++i) all[i] = kCommands[i].first;
        return all;
    }();
    return names;
}

void HostCommands::run(std::string_view command, std::string_view argsJson, Reply reply) {
    for (const auto& [name, handler] : kCommands) {
        if (name != command) continue;
        // Empty text stands for no arguments and becomes {}, while "null" or "[]" parses but is
        // refused as not an object.
        auto args = argsJson.empty() ? Result<nlohmann::json>(nlohmann::json::object()) : parseJson(argsJson);
        if (!args.ok() || !args.value().is_object()) {
            return reply(invalidArgument("os argumentos devem ser um objeto JSON"));
        }
        // args dies when run returns, so a handler that answers later must copy what it needs and
        // must not capture the reference.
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
    // The base is the defaults, not the saved settings: a member the page leaves out goes back to
    // its default. A bad member is named by its path, as in "config.theme deve ser texto", and
    // nothing is written.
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
    // The vault may call back after this method has returned, so the callback holds its own copy
    // of reply.
    vault_.write(member->get<std::string>(), [reply](bool stored) {
        if (!stored) return reply(Failure{std::string(kVaultUnavailable)});
        reply(forgetLegacyToken(nullptr));
    });
}

// Answers the token, or JSON null when the vault gives none. Only the null answer goes through
// forgetLegacyToken and so depends on the data folder; a found token is answered without it.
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

void HostCommands::isAutostart(const nlohmann::json&, Reply reply) {
    const auto registered = platform::isStartAtLogin();
    if (!registered.ok())
        return reply(Failure{"falha ao consultar o início automático: " + registered.error()});
    reply(nlohmann::ordered_json(registered.value()));
}

void HostCommands::setAutostart(const nlohmann::json& args, Reply reply) {
    const auto member = args.find("enabled");
    if (member == args.end()) return reply(invalidArgument("enabled ausente"));
    if (!member->is_boolean()) return reply(invalidArgument("enabled deve ser booleano"));
    const auto changed = platform::setStartAtLogin(member->get<bool>(), session_.executable);
    if (!changed.ok()) return reply(Failure{"falha ao alterar o início automático: " + changed.error()});
    reply(nlohmann::ordered_json(nullptr));
}

void HostCommands::systemIdleSeconds(const nlohmann::json&, Reply reply) {
    const auto idle = session_.idleMilliseconds();
    if (!idle) return reply(Failure{"GetLastInputInfo failed"});
    // Integer division drops the remainder: 1999 ms is answered as 1.
    reply(nlohmann::ordered_json(*idle / 1000));
}

void HostCommands::quitApp(const nlohmann::json&, Reply reply) {
    // The answer is handed over before quit is requested, so the caller gets its reply ahead of
    // the shutdown.
    reply(nlohmann::ordered_json(nullptr));
    session_.quit();
}

}  // namespace korvel::commands
