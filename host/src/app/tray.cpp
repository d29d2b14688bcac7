/*
 * Builds the tray icon with its menu and routes clicks on either to the two callbacks.
 */
#include "app/tray.h"

namespace korvel::app {

Tray::Tray(const QIcon& icon, std::function<void()> showMain, std::function<void()> quit) : icon_(icon) {
    // Copied, not moved, because the activation handler below captures showMain again.
    menu_.addAction(QStringLiteral("Abrir Korvel"), this, showMain);
    menu_.addAction(QStringLiteral("Sair"), this, std::move(quit));
    icon_.setToolTip(QStringLiteral("Korvel"));
    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, [showMain](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) showMain();
    });
    icon_.show();
}

}  // namespace korvel::app
