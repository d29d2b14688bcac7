/*
 * Converts the settings record to and from JSON through one table that pairs each JSON name with a
 * pointer to its field. Reading and writing both walk that table, so they agree on names and
 * types. Reading starts from a set of defaults and overrides what the object holds.
 */
#include "commands/app_config.h"

#include <array>
#include <variant>

namespace korvel::commands {
namespace {

using Field = std::variant<std::string AppConfig::*, bool AppConfig::*>;

struct Member {
    const char* name;
    Field field;
};

// Table order is the order of the written members, and a field left out here is neither read nor
// saved.
constexpr std::array<Member, 11> kMembers{{
    {"serverUrl", &AppConfig::serverUrl},
    {"theme", &AppConfig::theme},
    {"accent", &AppConfig::accent},
    {"launchAtLogin", &AppConfig::launchAtLogin},
    {"notificationPreview", &AppConfig::notificationPreview},
    {"soundEnabled", &AppConfig::soundEnabled},
    {"messageSound", &AppConfig::messageSound},
    {"callSound", &AppConfig::callSound},
    {"meetingSound", &AppConfig::meetingSound},
    {"density", &AppConfig::density},
    {"sendOnEnter", &AppConfig::sendOnEnter},
}};

}  // namespace

AppConfig defaultConfig(std::string serverUrl) {
    AppConfig config;
    config.serverUrl = std::move(serverUrl);
    return config;
}

Result<AppConfig> configFromJson(const nlohmann::json& object, const AppConfig& defaults) {
    if (!object.is_object()) return Failure{"o conteúdo não é um objeto JSON"};
    AppConfig config = defaults;
    for (const auto& member : kMembers) {
        const auto found = object.find(member.name);
        if (found == object.end()) continue;
        if (const auto* text = std::get_if<std::string AppConfig::*>(&member.field)) {
            // The first wrong type ends the call, and JSON null counts as one: {"theme": null}
            // fails with "theme deve ser texto", while a missing theme keeps its default.
            if (!found->is_string()) return Failure{std::string(member.name) + " deve ser texto"};
            config.*(*text) = found->get<std::string>();
        } else {
            if (!found->is_boolean()) return Failure{std::string(member.name) + " deve ser booleano"};
            config.*std::get<bool AppConfig::*>(member.field) = found->get<bool>();
        }
    }
    return config;
}

nlohmann::ordered_json configToJson(const AppConfig& config) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& member : kMembers) {
        std::visit([&](auto field) { out[member.name] = config.*field; }, member.field);
    }
    return out;
}

std::string serializeConfig(const AppConfig& config) {
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default handler would throw
    // out of this call.
    return configToJson(config).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace korvel::commands
