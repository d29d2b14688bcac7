#pragma once

#include <QWebEngineView>
#include <QWidget>
#include <set>

#include "commands/command_queue.h"
#include "window/window_options.h"

namespace korvel::window {

class Bridge;
class WindowManager;

// A top-level window showing the packaged page, with its own bridge to the host.
class HostWindow : public QWidget {
    Q_OBJECT

  public:
    HostWindow(const WindowOptions& options, QWebEngineProfile* profile, WindowManager& manager,
               commands::CommandQueue& queue);

    const QString& label() const { return label_; }
    Bridge& bridge() const { return *bridge_; }
    // The host events this window's page listens to.
    std::set<std::string>& listening() { return listening_; }

    void centreOnScreen();
    // Shown, placed as its options say, and focused unless they say otherwise.
    void present();
    // Shown, restored when minimised and given the focus: how the user gets a window back.
    void bringForward();

  protected:
    // The main window only hides while the tray can bring it back; its page keeps running.
    void closeEvent(QCloseEvent* event) override;

  private:
    QString label_;
    WindowOptions options_;
    QWebEngineView* view_;
    Bridge* bridge_;
    std::set<std::string> listening_;
};

}  // namespace korvel::window
