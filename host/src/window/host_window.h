#pragma once

#include <QWebEngineView>
#include <QWidget>

#include "app/embedded_config.h"
#include "commands/command_queue.h"

namespace korvel::window {

// A frameless top-level window showing one packaged page, with its own bridge to the host commands.
class HostWindow : public QWidget {
    Q_OBJECT

  public:
    HostWindow(const app::WindowSpec& spec, QWebEngineProfile* profile, commands::CommandQueue& queue);

    // Centred on the screen, shown and given the focus.
    void present();

  private:
    QWebEngineView* view_;
};

}  // namespace korvel::window
