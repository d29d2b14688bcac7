#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "commands/result.h"

namespace korvel::commands {

// The user's settings record, members in the order they are written.
struct AppConfig {
    std::string serverUrl;
    std::string theme = "dark";
    std::string accent = "#5b6bff";
    bool launchAtLogin = false;
    bool notificationPreview = true;
    bool soundEnabled = true;
    std::string messageSound = "message-notification";
    std::string callSound = "default";
    std::string meetingSound = "message-alert";
    std::string density = "comfortable";
    bool sendOnEnter = true;

    bool operator==(const AppConfig&) const = default;
};

// The host defaults; the service address is a build setting.
AppConfig defaultConfig(std::string serverUrl);

// Known members of `object` over `defaults`; unknown members are ignored. A member of the wrong type fails
// with a reason that starts with the member's name.
Result<AppConfig> configFromJson(const nlohmann::json& object, const AppConfig& defaults);

nlohmann::ordered_json configToJson(const AppConfig& config);

// Two-space indentation, members in record order, no newline after the closing brace.
std::string serializeConfig(const AppConfig& config);

}  // namespace korvel::commands
