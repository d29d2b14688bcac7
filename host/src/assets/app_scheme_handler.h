#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "app/embedded_config.h"

namespace korvel::assets {

// Serves the packaged UI at app://ui/<path>, decompressing each file on request. index.html gets the
// content-security policy with a fresh style nonce on every load.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

  public:
    explicit AppSchemeHandler(const app::EmbeddedConfig& config, QObject* parent = nullptr);

    // Must run before the application object exists.
    static void registerScheme();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    const app::EmbeddedConfig& config_;
};

}  // namespace korvel::assets
