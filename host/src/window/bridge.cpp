#include "window/bridge.h"

#include "window/window_drag.h"

namespace korvel::window {

Bridge::Bridge(QString label, commands::CommandQueue& queue, QWidget* window)
    : QObject(window), label_(std::move(label)), queue_(queue), window_(window) {}

void Bridge::call(int requestId, const QString& command, const QString& argsJson) {
    // The window may be gone by the time a vault answer arrives.
    QPointer<Bridge> self(this);
    queue_.submit(command.toStdString(), argsJson.toStdString(),
                  [self, requestId](Result<nlohmann::ordered_json> answer) {
                      if (!self) return;
                      if (answer.ok()) {
                          emit self->replied(requestId, true, QString::fromStdString(answer.value().dump()));
                      } else {
                          emit self->replied(requestId, false, QString::fromStdString(answer.error()));
                      }
                  });
}

QString Bridge::windowLabel() const { return label_; }

QString Bridge::windowAction(const QString& action) {
    if (!window_) return QStringLiteral("janela indisponível");
    if (action == QLatin1String("minimize")) {
        window_->showMinimized();
    } else if (action == QLatin1String("toggle_maximize")) {
        window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
    } else if (action == QLatin1String("close")) {
        window_->close();
    } else if (action == QLatin1String("start_drag")) {
        startWindowDrag(window_);
    } else {
        return QStringLiteral("ação de janela desconhecida: ") + action;
    }
    return {};
}

}  // namespace korvel::window
