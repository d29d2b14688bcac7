#pragma once

#include <QWebEngineView>
#include <QWidget>

#include "app/embedded_config.h"
#include "commands/command_queue.h"

namespace korvel::window {

class WindowManager;

// A frameless top-level window showing one packaged page, with its own bridge to the host.
class HostWindow : public QWidget {
    Q_OBJECT

  public:
    HostWindow(const app::WindowSpec& spec, QWebEngineProfile* profile, WindowManager& manager,
               commands::CommandQueue& queue);

    const QString& label() const { return label_; }

    void centreOnScreen();
    // Centred on the screen, shown and given the focus.
    void present();
    // Shown, restored when minimised and given the focus: how the user gets a window back.
    void bringForward();

  protected:
    // The main window only hides while the tray can bring it back; its page keeps running.
    void closeEvent(QCloseEvent* event) override;

  private:
    QString label_;
    QWebEngineView* view_;
};

}  // namespace korvel::window
