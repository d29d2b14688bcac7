/*
 * Sets up storage, cookies, the app scheme and the bridge script before handing the profile out,
 * so a page created on it has them from its first load.
 */
#include "window/web_profile.h"

#include <QWebEngineScriptCollection>

#include "window/bridge_script.h"

namespace korvel::window {

QWebEngineProfile* createProfile(const std::filesystem::path& dataDir, QWebEngineUrlSchemeHandler* appScheme,
                                 QObject* parent) {
    auto* profile = new QWebEngineProfile(QStringLiteral("korvel"), parent);
    const auto absolute = std::filesystem::absolute(dataDir);
    profile->setPersistentStoragePath(QString::fromStdString((absolute / "webview").string()));
    profile->setCachePath(QString::fromStdString((absolute / "webview-cache").string()));
    // Session cookies are written to disk too, so they outlive a restart of the program.
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile->installUrlSchemeHandler("app", appScheme);
    profile->scripts()->insert(bridgeScript());
    return profile;
}

}  // namespace korvel::window
