#pragma once

#include <QWebEngineProfile>
#include <QWebEngineUrlSchemeHandler>
#include <filesystem>

namespace korvel::window {

// The one persistent profile every window shares. Its storage lives under the data folder by absolute path:
// with a relative path the engine silently keeps local storage in memory only.
QWebEngineProfile* createProfile(const std::filesystem::path& dataDir, QWebEngineUrlSchemeHandler* appScheme,
                                 QObject* parent);

}  // namespace korvel::window
