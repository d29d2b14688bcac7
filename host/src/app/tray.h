#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>

namespace korvel::app {

// The icon in the desktop's tray: a left click or "Abrir Korvel" shows the main window, "Sair" ends the
// program. The menu opens on a right click only.
class Tray : public QObject {
    Q_OBJECT

  public:
    Tray(const QIcon& icon, std::function<void()> showMain, std::function<void()> quit);

  private:
    QMenu menu_;
    QSystemTrayIcon icon_;
};

}  // namespace korvel::app
