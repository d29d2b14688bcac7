#include "window/window_manager.h"

#include <array>

#include "app/identity.h"
#include "commands/json_text.h"
#include "window/labels.h"
#include "window/window_drag.h"

namespace korvel::window {
namespace {

using nlohmann::ordered_json;

Failure invalidArgument(const std::string& reason) { return Failure{"argumento inválido: " + reason}; }

// Members that must be texts when present.
Result<std::optional<std::string>> optionalText(const nlohmann::json& args, const char* name) {
    const auto member = args.find(name);
    if (member == args.end() || member->is_null()) return std::optional<std::string>();
    if (!member->is_string()) return invalidArgument(std::string(name) + " deve ser texto");
    return std::optional<std::string>(member->get<std::string>());
}

}  // namespace

WindowManager::WindowManager(QWebEngineProfile* profile, commands::CommandQueue& queue)
    : profile_(profile), queue_(queue) {}

HostWindow* WindowManager::createMain(const app::WindowSpec& spec) {
    auto* window = new HostWindow(spec, profile_, *this, queue_);
    windows_[window->label()] = window;
    return window;
}

HostWindow* WindowManager::find(const QString& label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.data();
}

std::optional<Result<ordered_json>> WindowManager::run(HostWindow& caller, std::string_view command,
                                                       std::string_view argsJson) {
    struct Entry {
        std::string_view name;
        bool trustedOnly;
        Operation operation;
    };
    static constexpr std::array<Entry, 3> kOperations{{
        {"window_label", false, &WindowManager::windowLabel},
        {"window_action", true, &WindowManager::windowAction},
        {"get_app_version", true, &WindowManager::appVersion},
    }};
    for (const auto& entry : kOperations) {
        if (entry.name != command) continue;
        const auto args = argsJson.empty() ? Result<nlohmann::json>(nlohmann::json::object())
                                           : commands::parseJson(argsJson);
        if (!args.ok() || !args.value().is_object()) {
            return invalidArgument("os argumentos devem ser um objeto JSON");
        }
        if (entry.trustedOnly && !isTrustedLabel(caller.label().toStdString())) {
            return Failure{"operação não permitida para a janela " + caller.label().toStdString()};
        }
        return (this->*entry.operation)(caller, args.value());
    }
    return std::nullopt;
}

Result<HostWindow*> WindowManager::target(HostWindow& caller, const nlohmann::json& args) const {
    const auto label = optionalText(args, "label");
    if (!label.ok()) return Failure{label.error()};
    if (!label.value()) return &caller;
    HostWindow* window = find(QString::fromStdString(*label.value()));
    if (!window) return Failure{"janela não encontrada: " + *label.value()};
    return window;
}

Result<ordered_json> WindowManager::windowLabel(HostWindow& caller, const nlohmann::json&) {
    return ordered_json(caller.label().toStdString());
}

Result<ordered_json> WindowManager::appVersion(HostWindow&, const nlohmann::json&) {
    return ordered_json(std::string(identity::kVersion));
}

Result<ordered_json> WindowManager::windowAction(HostWindow& caller, const nlohmann::json& args) {
    const auto action = optionalText(args, "action");
    if (!action.ok()) return Failure{action.error()};
    if (!action.value()) return invalidArgument("action ausente");
    const auto found = target(caller, args);
    if (!found.ok()) return Failure{found.error()};
    HostWindow& window = *found.value();
    const std::string& name = *action.value();

    if (name == "show") {
        window.show();
    } else if (name == "hide") {
        window.hide();
    } else if (name == "focus") {
        window.bringForward();
    } else if (name == "minimize") {
        window.showMinimized();
    } else if (name == "unminimize") {
        if (window.isMinimized()) window.showNormal();
    } else if (name == "maximize") {
        window.showMaximized();
    } else if (name == "unmaximize") {
        if (window.isMaximized()) window.showNormal();
    } else if (name == "toggle_maximize") {
        window.isMaximized() ? window.showNormal() : window.showMaximized();
    } else if (name == "center") {
        window.centreOnScreen();
    } else if (name == "close") {
        window.close();
    } else if (name == "start_drag") {
        startWindowDrag(&window);
    } else {
        return invalidArgument("ação de janela desconhecida: " + name);
    }
    return ordered_json(nullptr);
}

}  // namespace korvel::window
