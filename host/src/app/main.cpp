#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "app/embedded_config.h"
#include "app/identity.h"
#include "app/qt_text.h"
#include "app/start.h"
#include "assets/app_scheme_handler.h"
#include "platform/stack_thread.h"

namespace {

constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;
constexpr int kConfigFailureStatus = 101;

void reportStartFailure(const char* description) {
    std::fprintf(stderr, "erro ao iniciar o Korvel: %s\n", description);
}

// Qt ends the process itself when, for example, there is no display; say first that the start failed.
void startMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        reportStartFailure(message.toLocal8Bit().constData());
    } else {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// Under software GL (no GPU, or a virtual display) the GL stack costs the browser process some 50 MiB and
// slows the start more than it saves, so the web view is composited in software; setting QT_QUICK_BACKEND
// chooses otherwise.
void preferSoftwareCompositing() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) return;
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korvel;

    // The configuration is large, so it is built off the main thread's stack.
    std::optional<Result<app::EmbeddedConfig>> built;
    const bool ran = platform::runOnThreadWithStack(kConfigStackBytes, [&built] {
        built = app::buildEmbeddedConfig(assets::packagedAssets(), assets::packagedScriptHashes());
    });
    if (!ran) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        return kConfigFailureStatus;
    }
    if (!built->ok()) {
        std::fprintf(stderr, "%s\n", built->error().c_str());
        return kConfigFailureStatus;
    }

    try {
        qInstallMessageHandler(startMessageHandler);
        preferSoftwareCompositing();
        assets::AppSchemeHandler::registerScheme();
        QApplication application(argc, argv);
        QApplication::setApplicationName(toQString(identity::kProductName));
        QApplication::setApplicationVersion(toQString(identity::kVersion));
        QApplication::setDesktopFileName(toQString(identity::kIdentifier));
        qInstallMessageHandler(nullptr);

        const auto status = app::runHost(built->value());
        if (status.ok()) return status.value();
        reportStartFailure(status.error().c_str());
    } catch (const std::exception& error) {
        reportStartFailure(error.what());
    }
    return EXIT_FAILURE;
}
