/*
 * Posts notifications over the session D-Bus and routes the service's signals back to the caller's
 * handlers. post files the handlers under the id the service returns; actionInvoked and
 * notificationClosed look them up by that id, and the close signal removes them.
 */
#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

#include "app/identity.h"
#include "app/qt_text.h"

namespace korvel::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service that does not answer must not hold the page up for long.
constexpr int kCallTimeoutMs = 3000;

}  // namespace

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent) {
    auto bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
}

Done DesktopNotifications::post(const QString& title, const QString& body, Handlers handlers) {
    QDBusInterface service(kService, kPath, kInterface, QDBusConnection::sessionBus());
    service.setTimeout(kCallTimeoutMs);
    // The "default" action is what the service invokes when the notification itself is clicked.
    const QStringList actions{QStringLiteral("default"), QString()};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), toQString(identity::kIdentifier)}};
    // This call blocks until the service answers or the timeout passes. The 0 asks for a new
    // notification instead of replacing one, and -1 leaves the expiry time to the service.
    const QDBusReply<uint> id = service.call(QStringLiteral("Notify"), toQString(identity::kProductName), 0u,
                                             QString(), title, body, actions, hints, -1);
    if (!id.isValid()) return Failure{id.error().message().toStdString()};
    shown_[id.value()] = std::move(handlers);
    return done();
}

void DesktopNotifications::actionInvoked(uint id, const QString& action) {
    const auto found = shown_.find(id);
    // An id this object did not post, or an action other than the click, is ignored.
    if (found == shown_.end() || action != QLatin1String("default")) return;
    if (found->second.clicked) found->second.clicked();
}

void DesktopNotifications::notificationClosed(uint id, uint) {
    const auto found = shown_.find(id);
    if (found == shown_.end()) return;
    // The handler is moved out and its entry erased before the call, so a handler that posts again
    // finds the map already settled.
    const auto closed = std::move(found->second.closed);
    shown_.erase(found);
    if (closed) closed();
}

}  // namespace korvel::platform
