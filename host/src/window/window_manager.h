#pragma once

#include <QObject>
#include <QPointer>
#include <QWebEngineProfile>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "commands/command_queue.h"
#include "commands/result.h"
#include "platform/desktop_color_scheme.h"
#include "platform/desktop_notifications.h"
#include "update/updater.h"
#include "window/host_window.h"
#include "window/window_options.h"

namespace korvel::window {

// Sent to the listening windows when a window has gone, with {"label"}.
inline constexpr std::string_view kWindowDestroyedEvent = "korvel://window-destroyed";
// Sent to the listening windows when the desktop's colour scheme changes, with {"scheme"}.
inline constexpr std::string_view kColorSchemeEvent = "korvel://color-scheme-changed";

// Every window of the program by label, and the operations pages ask of the windows and the program
// (the host commands proper go through the queue).
class WindowManager : public QObject {
    Q_OBJECT

  public:
    WindowManager(QWebEngineProfile* profile, commands::CommandQueue& queue,
                  platform::DesktopNotifications& notifications, update::Updater& updater,
                  const platform::DesktopColorScheme& colorScheme);
    // Closes what is still open: no page may outlive the profile.
    ~WindowManager() override;

    // Opens and shows a window; a label already in use is refused.
    Result<HostWindow*> open(const WindowOptions& options);
    HostWindow* find(const QString& label) const;

    using Reply = std::function<void(Result<nlohmann::ordered_json>)>;

    // Runs an operation for the page of `caller`, answering through `reply`; false, with `reply` untouched,
    // when `command` is not one of these.
    bool run(HostWindow& caller, std::string_view command, std::string_view argsJson, const Reply& reply);

  private:
    using Operation = Result<nlohmann::ordered_json> (WindowManager::*)(HostWindow& caller,
                                                                        const nlohmann::json& args);
    using LaterOperation = void (WindowManager::*)(HostWindow& caller, const nlohmann::json& args,
                                                   const Reply& reply);

    void checkUpdate(HostWindow& caller, const nlohmann::json& args, const Reply& reply);
    void installUpdate(HostWindow& caller, const nlohmann::json& args, const Reply& reply);
    void relaunch(HostWindow& caller, const nlohmann::json& args, const Reply& reply);

    Result<nlohmann::ordered_json> windowLabel(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> windowAction(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> appVersion(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> openWindow(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> windowExists(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> windowGeometry(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> currentMonitor(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> emitEvent(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> listenEvent(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> unlistenEvent(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> notificationGranted(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> requestNotification(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> sendNotification(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> setBadgeCount(HostWindow& caller, const nlohmann::json& args);
    Result<nlohmann::ordered_json> systemColorScheme(HostWindow& caller, const nlohmann::json& args);

    // To every window of the UI's own kinds that listens to `event`.
    void broadcast(const std::string& event, const QString& payloadJson);

    // The window an operation names by its optional `label`, else the caller's.
    Result<HostWindow*> target(HostWindow& caller, const nlohmann::json& args) const;

    QWebEngineProfile* profile_;
    commands::CommandQueue& queue_;
    platform::DesktopNotifications& notifications_;
    update::Updater& updater_;
    const platform::DesktopColorScheme& colorScheme_;
    std::map<QString, QPointer<HostWindow>> windows_;
};

}  // namespace korvel::window
