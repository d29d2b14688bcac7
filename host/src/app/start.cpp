#include "app/start.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QWebEngineNotification>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/identity.h"
#include "app/qt_text.h"
#include "app/tray.h"
#include "assets/app_scheme_handler.h"
#include "commands/command_queue.h"
#include "commands/data_directory.h"
#include "commands/host_commands.h"
#include "commands/keychain_vault.h"
#include "commands/timed_vault.h"
#include "platform/desktop_color_scheme.h"
#include "platform/desktop_notifications.h"
#include "platform/idle_time.h"
#include "platform/termination_signals.h"
#include "update/updater.h"
#include "window/host_window.h"
#include "window/labels.h"
#include "window/web_profile.h"
#include "window/window_manager.h"

namespace korvel::app {
namespace {

// A locked keyring may wait for a password prompt forever; the page must get an answer anyway.
constexpr std::chrono::seconds kVaultDeadline{5};

// Queued, so the page gets its answer before the windows go; a request that cannot be queued ends at once.
void quitSoon() {
    if (!QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection))
        std::_Exit(0);
}

// The application's own icon, the logo the UI is packaged with.
QIcon packagedIcon(const EmbeddedConfig& config) {
    const assets::AssetEntry* entry = assets::findAsset(config.assets, "/icon.png");
    const auto bytes = entry ? assets::decompress(*entry) : std::nullopt;
    QPixmap pixmap;
    if (bytes) pixmap.loadFromData(QByteArray::fromStdString(*bytes), "PNG");
    return QIcon(pixmap);
}

// The page's Notification API goes to the desktop too; the page hears of the click and the close.
void showPageNotifications(QWebEngineProfile& profile, platform::DesktopNotifications& notifications) {
    profile.setNotificationPresenter([&notifications](std::unique_ptr<QWebEngineNotification> notification) {
        std::shared_ptr<QWebEngineNotification> shown(std::move(notification));
        const auto posted = notifications.post(
            shown->title(), shown->message(),
            {.clicked = [shown] { shown->click(); }, .closed = [shown] { shown->close(); }});
        if (posted.ok()) shown->show();
    });
}

}  // namespace

Result<int> runHost(const EmbeddedConfig& config) {
    const auto dataDir = commands::dataDirectory();
    if (!dataDir.ok()) return Failure{dataDir.error()};

    commands::KeychainVault keychain(toQString(identity::kIdentifier), QStringLiteral("session-token-v1"));
    commands::TimedVault vault(keychain, kVaultDeadline);
    commands::HostCommands commands(vault, KORVEL_API_BASE,
                                    {.executable = QCoreApplication::applicationFilePath().toStdString(),
                                     .idleMilliseconds = platform::idleMilliseconds,
                                     .quit = quitSoon});
    commands::CommandQueue queue(commands);

    // Declared in this order so the windows go before the profile, and the profile before its handler.
    assets::AppSchemeHandler appScheme(config);
    std::unique_ptr<QWebEngineProfile> profile(window::createProfile(dataDir.value(), &appScheme, nullptr));
    platform::DesktopNotifications notifications;
    showPageNotifications(*profile, notifications);
    update::Updater updater(QUrl(QStringLiteral(KORVEL_UPDATE_URL)), KORVEL_UPDATE_KEY,
                            std::string(identity::kVersion),
                            QCoreApplication::applicationFilePath().toStdString());
    platform::DesktopColorScheme colorScheme;
    window::WindowManager windows(profile.get(), queue, notifications, updater, colorScheme);
    const auto opened = windows.open(window::mainWindowOptions(config.mainWindow));
    if (!opened.ok()) return Failure{opened.error()};

    const QIcon icon = packagedIcon(config);
    QApplication::setWindowIcon(icon);
    Tray tray(
        icon,
        [&windows] {
            if (window::HostWindow* main = windows.find(toQString(window::kMainLabel))) main->bringForward();
        },
        quitSoon);

    // The program ends through the tray, quit_app or a stop request; hidden windows keep it running.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::quitOnTerminationSignals(&windows);
    return QApplication::exec();
}

}  // namespace korvel::app
