#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "commands/result.h"

namespace korvel::platform {

// Notifications shown by the desktop's notification service.
class DesktopNotifications : public QObject {
    Q_OBJECT

  public:
    struct Handlers {
        std::function<void()> clicked;
        // Also when the service drops it unclicked.
        std::function<void()> closed;
    };

    explicit DesktopNotifications(QObject* parent = nullptr);

    // Fails with the service's reason when there is none, or it refuses.
    Done post(const QString& title, const QString& body, Handlers handlers);

  private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

  private:
    std::map<uint, Handlers> shown_;
};

}  // namespace korvel::platform
