/*
 * Broadcasts one D-Bus signal on the session bus that carries a number for the program's launcher
 * icon.
 */
#include "platform/launcher_badge.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include "app/identity.h"
#include "app/qt_text.h"

namespace korvel::platform {

// The launcher entry protocol docks and panels listen to: a signal naming the program's desktop entry.
Done setLauncherBadge(long long count) {
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/app/lumora/korvel"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    // A count of zero or less sends count-visible as false, so passing 0 asks listeners to hide
    // the badge rather than show a zero.
    update << QStringLiteral("application://") + toQString(identity::kIdentifier) + QStringLiteral(".desktop")
           << QVariantMap{{QStringLiteral("count"), static_cast<qint64>(count)},
                          {QStringLiteral("count-visible"), count > 0}};
    // Success means the message was queued, not that a dock received it.
    if (!QDBusConnection::sessionBus().send(update)) return Failure{"barramento de sessão indisponível"};
    return done();
}

}  // namespace korvel::platform
