#include "platform/desktop_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace korvel::platform {
namespace {

// The desktop settings portal, which the desktop environment serves on the session bus.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr int kCallTimeoutMs = 3000;

// The portal answers Read with the value wrapped in one more variant than its signal carries.
QVariant unwrapped(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// 1 prefers dark, 2 prefers light; 0 (no preference) and anything unknown leave it to the page.
std::optional<ColorScheme> schemeOf(const QVariant& value) {
    bool number = false;
    const uint code = unwrapped(value).toUInt(&number);
    if (!number) return std::nullopt;
    if (code == 1) return ColorScheme::Dark;
    if (code == 2) return ColorScheme::Light;
    return std::nullopt;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent) {
    auto bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    // A portal that starts, restarts or goes away after the program does.
    auto* watcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++generation_;
        set(std::nullopt);
    });
    ask();
}

// Asynchronous: a desktop without the portal, or a slow one, never holds up the windows.
void DesktopColorScheme::ask() {
    auto request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    request << kGroup << kKey;
    const auto generation = ++generation_;
    auto* call =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(request, kCallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (generation != generation_) return;
                const QDBusPendingReply<QDBusVariant> reply = *done;
                set(reply.isError() ? std::nullopt : schemeOf(reply.value().variant()));
            });
}

void DesktopColorScheme::settingChanged(const QDBusMessage& signal) {
    const QVariantList values = signal.arguments();
    if (values.size() != 3 || values[0].toString() != kGroup || values[1].toString() != kKey) return;
    ++generation_;
    set(schemeOf(values[2]));
}

void DesktopColorScheme::set(std::optional<ColorScheme> scheme) {
    if (scheme == current_) return;
    current_ = scheme;
    emit changed();
}

}  // namespace korvel::platform
