/*
 * Keeps the program's windows in a map by label and carries out the commands their pages send. A
 * page's call reaches run() through its Bridge; run() finds the name in a table, checks the
 * arguments and the caller's label, and calls the matching method, which returns its answer or
 * passes `reply` on for later. Events go the other way: broadcast() walks the same map and emits
 * hostEvent on the bridges of listening windows, whether the event came from a page, a destroyed
 * window or a colour scheme change. Update progress bypasses broadcast() and goes to one window.
 */
#include "window/window_manager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <array>
#include <cmath>

#include "app/identity.h"
#include "commands/json_text.h"
#include "platform/launcher_badge.h"
#include "window/bridge.h"
#include "window/labels.h"
#include "window/window_drag.h"

namespace korvel::window {
namespace {

using nlohmann::ordered_json;

Failure invalidArgument(const std::string& reason) { return Failure{"argumento inválido: " + reason}; }

// Members that must be texts when present.
Result<std::optional<std::string>> optionalText(const nlohmann::json& args, const char* name) {
    // Absent and null both give an empty optional, another type gives a failure, and an empty
    // string counts as present. Callers that need a non-empty text check that themselves. `args`
    // must be an object, which run() has made sure of.
    const auto member = args.find(name);
    if (member == args.end() || member->is_null()) return std::optional<std::string>();
    if (!member->is_string()) return invalidArgument(std::string(name) + " deve ser texto");
    return std::optional<std::string>(member->get<std::string>());
}

// "dark" or "light", or null when the desktop leaves it to the page.
ordered_json schemeName(std::optional<platform::ColorScheme> scheme) {
    if (!scheme) return nullptr;
    return *scheme == platform::ColorScheme::Dark ? "dark" : "light";
}

}  // namespace

WindowManager::WindowManager(QWebEngineProfile* profile, commands::CommandQueue& queue,
                             platform::DesktopNotifications& notifications, update::Updater& updater,
                             const platform::DesktopColorScheme& colorScheme)
    : profile_(profile),
      queue_(queue),
      notifications_(notifications),
      updater_(updater),
      colorScheme_(colorScheme) {
    // Pages get the same value here as from system_color_scheme, so they can ask once and then
    // follow the event.
    connect(&colorScheme, &platform::DesktopColorScheme::changed, this, [this] {
        const ordered_json payload{{"scheme", schemeName(colorScheme_.current())}};
        broadcast(std::string(kColorSchemeEvent), QString::fromStdString(payload.dump()));
    });
}

WindowManager::~WindowManager() {
    // Deleting a window fires the `destroyed` handler set in open(), which erases from windows_
    // and broadcasts over it. Moving the map out first keeps that handler away from the map this
    // loop walks. Entries whose window has already gone hold null, and deleting null does nothing.
    auto windows = std::move(windows_);
    for (auto& [label, window] : windows) delete window.data();
}

Result<HostWindow*> WindowManager::open(const WindowOptions& options) {
    const QString label = QString::fromStdString(options.label);
    // find() also gives null for an entry whose window has been destroyed, so such a label can be
    // used again.
    if (find(label)) return Failure{"já existe uma janela com o rótulo " + options.label};
    auto* window = new HostWindow(options, profile_, *this, queue_);
    // The map doesn't own the window: it has no parent and is deleted on close or, failing that,
    // by the destructor. The QPointer turns null by itself when that happens.
    windows_[label] = window;
    // The window that opened toasts frees their places when they go.
    connect(window, &QObject::destroyed, this, [this, label] {
        // The QPointer is already null when `destroyed` is emitted. An entry that still points
        // somewhere belongs to a newer window opened under the same label and must stay. The label
        // is captured by value because the window's own copy has been destroyed by then.
        if (const auto entry = windows_.find(label); entry != windows_.end() && !entry->second) {
            windows_.erase(entry);
        }
        // Sent after the erase, so a lookup made in response no longer finds the old entry.
        broadcast(std::string(kWindowDestroyedEvent),
                  QString::fromStdString(ordered_json{{"label", label.toStdString()}}.dump()));
    });
    window->present();
    return window;
}

HostWindow* WindowManager::find(const QString& label) const {
    // An unknown label and a window already destroyed look the same to the caller: both give null.
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.data();
}

bool WindowManager::run(HostWindow& caller, std::string_view command, std::string_view argsJson,
                        const Reply& reply) {
    // A row sets either `operation`, whose returned result run() passes to `reply`, or `later`,
    // which receives `reply` and answers through it itself. `later` is tested first, so rows that
    // use it leave `operation` null.
    struct Entry {
        std::string_view name;
        bool trustedOnly;
        Operation operation;
        LaterOperation later = nullptr;
    };
    // The size must match the number of rows: too many rows don't compile, while too few leave
    // entries with an empty name and null methods. Only window_label is open to windows with any
    // label.
    static constexpr std::array<Entry, 18> kOperations{{
        {"window_label", false, &WindowManager::windowLabel},
        {"window_action", true, &WindowManager::windowAction},
        {"get_app_version", true, &WindowManager::appVersion},
        {"open_window", true, &WindowManager::openWindow},
        {"window_exists", true, &WindowManager::windowExists},
        {"window_geometry", true, &WindowManager::windowGeometry},
        {"current_monitor", true, &WindowManager::currentMonitor},
        {"emit_event", true, &WindowManager::emitEvent},
        {"listen_event", true, &WindowManager::listenEvent},
        {"unlisten_event", true, &WindowManager::unlistenEvent},
        {"notification_permission_granted", true, &WindowManager::notificationGranted},
        {"request_notification_permission", true, &WindowManager::requestNotification},
        {"send_notification", true, &WindowManager::sendNotification},
        {"set_badge_count", true, &WindowManager::setBadgeCount},
        {"system_color_scheme", true, &WindowManager::systemColorScheme},
        {"check_update", true, nullptr, &WindowManager::checkUpdate},
        {"download_and_install_update", true, nullptr, &WindowManager::installUpdate},
        {"relaunch_app", true, nullptr, &WindowManager::relaunch},
    }};
    for (const auto& entry : kOperations) {
        if (entry.name != command) continue;
        // Empty text stands for no arguments and becomes {}. Text that parses to something else,
        // such as [] or 3, is refused below, since the operations look members up by name.
        const auto args = argsJson.empty() ? Result<nlohmann::json>(nlohmann::json::object())
                                           : commands::parseJson(argsJson);
        if (!args.ok() || !args.value().is_object()) {
            reply(invalidArgument("os argumentos devem ser um objeto JSON"));
        } else if (entry.trustedOnly && !isTrustedLabel(caller.label().toStdString())) {
            // The label tested is the caller's, not that of the window named in the arguments, so
            // the right to act belongs to the window that asks.
            reply(Failure{"operação não permitida para a janela " + caller.label().toStdString()});
        } else if (entry.later) {
            (this->*entry.later)(caller, args.value(), reply);
        } else {
            reply((this->*entry.operation)(caller, args.value()));
        }
        // True means the name was recognised, even if the answer was a failure. Returning false
        // after a refusal would make Bridge submit the same command to the queue and answer the
        // request twice.
        return true;
    }
    return false;
}

Result<HostWindow*> WindowManager::target(HostWindow& caller, const nlohmann::json& args) const {
    const auto label = optionalText(args, "label");
    if (!label.ok()) return Failure{label.error()};
    if (!label.value()) return &caller;
    HostWindow* window = find(QString::fromStdString(*label.value()));
    // A label that matches nothing is an error and doesn't fall back to the caller, so a late
    // request for a closed window can't act on the wrong one.
    if (!window) return Failure{"janela não encontrada: " + *label.value()};
    return window;
}

Result<ordered_json> WindowManager::windowLabel(HostWindow& caller, const nlohmann::json&) {
    return ordered_json(caller.label().toStdString());
}

Result<ordered_json> WindowManager::appVersion(HostWindow&, const nlohmann::json&) {
    return ordered_json(std::string(identity::kVersion));
}

// {"action":"hide","label":"conv-3"} hides that window; without `label` it hides the caller. The
// target is resolved before the action name is compared, so with both wrong the page hears about
// the missing window.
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
        // Without the test, showNormal() would also reveal a hidden window or shrink a maximised
        // one. The unmaximize branch guards itself the same way.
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
        // Goes through HostWindow::closeEvent(), so the main window may only hide. For the others
        // Qt defers the deletion to the event loop, so a window can close itself and its bridge is
        // still there to send the answer.
        window.close();
    } else if (name == "start_drag") {
        // Takes effect only if the left button is still down when the request gets here, so the
        // page should send it straight from the press.
        startWindowDrag(&window);
    } else {
        return invalidArgument("ação de janela desconhecida: " + name);
    }
    return ordered_json(nullptr);
}

}  // namespace korvel::window

namespace korvel::window {

Result<ordered_json> WindowManager::openWindow(HostWindow&, const nlohmann::json& args) {
    const auto options = windowOptionsFromJson(args);
    if (!options.ok()) return Failure{options.error()};
    // The page gets null on success and refers to the new window by its label from then on. Bad
    // options and a label in use both come back as failures.
    const auto opened = open(options.value());
    if (!opened.ok()) return Failure{opened.error()};
    return ordered_json(nullptr);
}

Result<ordered_json> WindowManager::windowExists(HostWindow&, const nlohmann::json& args) {
    const auto label = optionalText(args, "label");
    if (!label.ok()) return Failure{label.error()};
    if (!label.value()) return invalidArgument("label ausente");
    // Hidden windows count as existing: a main window sent to the tray still gives true. Unlike in
    // target(), a missing label is an error here rather than the caller.
    return ordered_json(find(QString::fromStdString(*label.value())) != nullptr);
}

// Logical pixels: the client area's position and size, and the states the page may want to show.
Result<ordered_json> WindowManager::windowGeometry(HostWindow& caller, const nlohmann::json& args) {
    const auto found = target(caller, args);
    if (!found.ok()) return Failure{found.error()};
    const HostWindow& window = *found.value();
    const QRect area = window.geometry();
    // Qt treats a minimised window as visible, so `visible` alone doesn't tell whether the user
    // can see it; read it together with `minimized`.
    return ordered_json{{"x", area.x()},
                        {"y", area.y()},
                        {"width", area.width()},
                        {"height", area.height()},
                        {"visible", window.isVisible()},
                        {"minimized", window.isMinimized()},
                        {"maximized", window.isMaximized()},
                        {"focused", window.isActiveWindow()},
                        {"alwaysOnTop", window.windowFlags().testFlag(Qt::WindowStaysOnTopHint)}};
}

// Physical pixels and the scale factor, so the page places its windows in logical pixels itself.
Result<ordered_json> WindowManager::currentMonitor(HostWindow& caller, const nlohmann::json&) {
    const QScreen* screen = caller.screen() ? caller.screen() : QGuiApplication::primaryScreen();
    // With no screen at all the page gets null as a successful answer, not an error.
    if (!screen) return ordered_json(nullptr);
    const double scale = screen->devicePixelRatio();
    const QRect area = screen->geometry();
    // Rounds to the nearest pixel: 1367 logical pixels at a scale of 1.25 are 1708.75, sent as
    // 1709.
    const auto physical = [scale](int logical) { return static_cast<int>(std::lround(logical * scale)); };
    return ordered_json{{"name", screen->name().toStdString()},
                        {"x", physical(area.x())},
                        {"y", physical(area.y())},
                        {"width", physical(area.width())},
                        {"height", physical(area.height())},
                        {"scaleFactor", scale}};
}

// To every window of the UI's own kinds that listens to the event, the sender included.
Result<ordered_json> WindowManager::emitEvent(HostWindow&, const nlohmann::json& args) {
    const auto event = optionalText(args, "event");
    if (!event.ok()) return Failure{event.error()};
    if (!event.value() || event.value()->empty()) return invalidArgument("event ausente");
    const auto payload = args.find("payload");
    // A missing payload is sent as the text null, so listeners get valid JSON in either case.
    const QString payloadJson =
        QString::fromStdString(payload == args.end() ? std::string("null") : payload->dump());
    // Listeners are signalled before the sender gets its own reply, because run() replies only
    // after this method returns.
    broadcast(*event.value(), payloadJson);
    return ordered_json(nullptr);
}

void WindowManager::broadcast(const std::string& event, const QString& payloadJson) {
    const QString name = QString::fromStdString(event);
    for (const auto& [label, window] : windows_) {
        // The label is checked on delivery as well as in run(), so a window of another kind gets
        // no events even if its set were filled some other way. A slot on hostEvent must not
        // destroy a window directly, as that would erase from the map being walked.
        if (!window || !isTrustedLabel(label.toStdString())) continue;
        if (window->listening().contains(event)) emit window->bridge().hostEvent(name, payloadJson);
    }
}

Result<ordered_json> WindowManager::listenEvent(HostWindow& caller, const nlohmann::json& args) {
    const auto event = optionalText(args, "event");
    if (!event.ok()) return Failure{event.error()};
    if (!event.value() || event.value()->empty()) return invalidArgument("event ausente");
    // A set holds a name once, so two listens followed by one unlisten stop the event. A page with
    // several handlers for one event has to count them itself.
    caller.listening().insert(*event.value());
    return ordered_json(nullptr);
}

Result<ordered_json> WindowManager::unlistenEvent(HostWindow& caller, const nlohmann::json& args) {
    const auto event = optionalText(args, "event");
    if (!event.ok()) return Failure{event.error()};
    if (!event.value()) return invalidArgument("event ausente");
    // Erasing a name that was never added changes nothing and still succeeds.
    caller.listening().erase(*event.value());
    return ordered_json(nullptr);
}

// The UI's own windows may always notify: the permission is the window's kind, which the caller has.
Result<ordered_json> WindowManager::notificationGranted(HostWindow&, const nlohmann::json&) {
    return ordered_json(true);
}

Result<ordered_json> WindowManager::requestNotification(HostWindow&, const nlohmann::json&) {
    // No prompt is shown. The fixed answer must agree with the true given by
    // notificationGranted().
    return ordered_json("granted");
}

// A click brings the window that posted it forward.
Result<ordered_json> WindowManager::sendNotification(HostWindow& caller, const nlohmann::json& args) {
    const auto title = optionalText(args, "title");
    const auto body = optionalText(args, "body");
    if (!title.ok()) return Failure{title.error()};
    if (!body.ok()) return Failure{body.error()};
    // The title must be present, though it may be empty; a missing body is sent as empty text.
    if (!title.value()) return invalidArgument("title ausente");
    QPointer<HostWindow> poster(&caller);
    const auto posted = notifications_.post(QString::fromStdString(*title.value()),
                                            QString::fromStdString(body.value().value_or("")),
                                            {.clicked =
                                                 [poster] {
                                                     // The click can come long after the window was
                                                     // closed; the QPointer is null by then and the click
                                                     // does nothing.
                                                     if (poster) poster->bringForward();
                                                 },
                                             .closed = {}});
    if (!posted.ok()) return Failure{"falha ao enviar notificação: " + posted.error()};
    return ordered_json(nullptr);
}

Result<ordered_json> WindowManager::setBadgeCount(HostWindow&, const nlohmann::json& args) {
    const auto count = args.find("count");
    // The order matters: the value is read as a number only once it's known to be there and to be
    // an integer. 0 and 3 pass, while -1, 3.0 and "3" are refused.
    if (count == args.end() || !count->is_number_integer() || count->get<long long>() < 0) {
        return invalidArgument("count deve ser um inteiro não negativo");
    }
    const auto shown = platform::setLauncherBadge(count->get<long long>());
    if (!shown.ok()) return Failure{"falha ao mostrar o contador: " + shown.error()};
    return ordered_json(nullptr);
}

Result<ordered_json> WindowManager::systemColorScheme(HostWindow&, const nlohmann::json&) {
    // Null is a valid answer here and means the desktop states no preference.
    return schemeName(colorScheme_.current());
}

void WindowManager::checkUpdate(HostWindow&, const nlohmann::json&, const Reply& reply) {
    // The answer may come after the window has closed; the reply made in Bridge::call() checks for
    // that itself.
    updater_.check(reply);
}

// Progress goes to the window that asked, when it listens for it.
void WindowManager::installUpdate(HostWindow& caller, const nlohmann::json&, const Reply& reply) {
    static constexpr std::string_view kProgressEvent = "korvel://update-progress";
    QPointer<HostWindow> asker(&caller);
    updater_.downloadAndInstall(
        [asker](ordered_json event) {
            // Checked for every progress event, so a window that starts listening midway gets the
            // rest, and one that closes stops the events without stopping the install.
            if (!asker || !asker->listening().contains(std::string(kProgressEvent))) return;
            emit asker->bridge().hostEvent(QString::fromUtf8(kProgressEvent.data(), kProgressEvent.size()),
                                           QString::fromStdString(event.dump()));
        },
        reply);
}

// The program as it is now on disk, started anew; this one ends once the page has its answer.
void WindowManager::relaunch(HostWindow&, const nlohmann::json&, const Reply& reply) {
    // The new process gets no command-line arguments, whatever this one was started with. If it
    // can't start, this program keeps running and the page gets the failure.
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {})) {
        return reply(Failure{"não foi possível reiniciar o Korvel"});
    }
    reply(ordered_json(nullptr));
    // Queued so that exit() runs from the event loop after this call has returned, by which time
    // `reply` has emitted its signal.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace korvel::window
