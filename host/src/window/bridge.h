#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "commands/command_queue.h"

namespace korvel::window {

// The object one window's page reaches through the web channel. Command answers travel back through
// `replied`, keyed by the page's request id, so a slow command never blocks the page or the host.
class Bridge : public QObject {
    Q_OBJECT

  public:
    Bridge(QString label, commands::CommandQueue& queue, QWidget* window);

    Q_INVOKABLE void call(int requestId, const QString& command, const QString& argsJson);
    Q_INVOKABLE QString windowLabel() const;
    // An empty text on success, else why the action was refused.
    Q_INVOKABLE QString windowAction(const QString& action);

  signals:
    // ok: payload is the answer as JSON text; otherwise payload is the error text.
    void replied(int requestId, bool ok, const QString& payload);
    void hostEvent(const QString& event, const QString& payloadJson);

  private:
    QString label_;
    commands::CommandQueue& queue_;
    QPointer<QWidget> window_;
};

}  // namespace korvel::window
