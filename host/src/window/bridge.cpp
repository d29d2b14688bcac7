/*
 * Hands a page's request to the window manager first and, if that doesn't know the command or the
 * window has gone, to the command queue. Either way the answer comes back as one `replied` signal
 * with the same request id.
 */
#include "window/bridge.h"

#include "window/host_window.h"
#include "window/window_manager.h"

namespace korvel::window {

Bridge::Bridge(HostWindow* window, WindowManager& manager, commands::CommandQueue& queue)
    : QObject(window), window_(window), manager_(manager), queue_(queue) {}

void Bridge::call(int requestId, const QString& command, const QString& argsJson) {
    // The window may be gone by the time a vault answer arrives.
    QPointer<Bridge> self(this);
    auto reply = [self, requestId](Result<nlohmann::ordered_json> answer) {
        if (!self) return;
        if (answer.ok()) {
            emit self->replied(requestId, true, QString::fromStdString(answer.value().dump()));
        } else {
            emit self->replied(requestId, false, QString::fromStdString(answer.error()));
        }
    };
    const std::string name = command.toStdString();
    const std::string args = argsJson.toStdString();
    if (window_ && manager_.run(*window_, name, args, reply)) return;
    // `reply` can be moved here because run() returns false only when it hasn't used it.
    queue_.submit(name, args, std::move(reply));
}

}  // namespace korvel::window
