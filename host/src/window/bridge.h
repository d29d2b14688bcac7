#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "commands/command_queue.h"

namespace korvel::window {

class HostWindow;
class WindowManager;

// The object one window's page reaches through the web channel. Answers travel back through `replied`,
// keyed by the page's request id, so a slow command never blocks the page or the host.
class Bridge : public QObject {
    Q_OBJECT

  public:
    Bridge(HostWindow* window, WindowManager& manager, commands::CommandQueue& queue);

    Q_INVOKABLE void call(int requestId, const QString& command, const QString& argsJson);

  signals:
    // ok: payload is the answer as JSON text; otherwise payload is the error text.
    void replied(int requestId, bool ok, const QString& payload);
    // A host event this window listens to, its payload as JSON text.
    void hostEvent(const QString& event, const QString& payloadJson);

  private:
    QPointer<HostWindow> window_;
    WindowManager& manager_;
    commands::CommandQueue& queue_;
};

}  // namespace korvel::window
