/*
 * Joins Qt's web channel library and the host's own script into one script that a profile can
 * inject into its pages.
 */
#include "window/bridge_script.h"

#include <QFile>

namespace korvel::window {
namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    // A resource that can't be opened gives empty text, so the script is still built, just without
    // that part.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

QWebEngineScript bridgeScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("korvel-host-bridge"));
    // One closure keeps QWebChannel and the request table out of the page's globals.
    script.setSourceCode(QStringLiteral("(function () {\n'use strict';\n") +
                         resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QStringLiteral("\n") + resourceText(QStringLiteral(":/korvel/host_bridge.js")) +
                         QStringLiteral("\n})();"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own scripts run in the main world and couldn't see an object defined in an
    // isolated one.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace korvel::window
