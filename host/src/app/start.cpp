#include "app/start.h"

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/identity.h"
#include "app/qt_text.h"
#include "assets/app_scheme_handler.h"
#include "commands/command_queue.h"
#include "commands/data_directory.h"
#include "commands/host_commands.h"
#include "commands/keychain_vault.h"
#include "commands/timed_vault.h"
#include "platform/idle_time.h"
#include "platform/termination_signals.h"
#include "window/host_window.h"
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

    // Declared in this order so the window goes before the profile, and the profile before its handler.
    assets::AppSchemeHandler appScheme(config);
    std::unique_ptr<QWebEngineProfile> profile(window::createProfile(dataDir.value(), &appScheme, nullptr));
    window::WindowManager windows(profile.get(), queue);
    std::unique_ptr<window::HostWindow> mainWindow(windows.createMain(config.mainWindow));

    // Until the tray exists, closing the main window is how the user quits.
    QApplication::setQuitOnLastWindowClosed(true);
    platform::quitOnTerminationSignals(mainWindow.get());
    mainWindow->present();
    return QApplication::exec();
}

}  // namespace korvel::app
