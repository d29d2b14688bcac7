#include "platform/idle_time.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>

namespace korvel::platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// A connection of its own, opened at the first question and kept: the toolkit's may not be X11 at all.
Display* display() {
    static const std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
    return connection.get();
}

}  // namespace

std::optional<std::uint64_t> idleMilliseconds() {
    Display* connection = display();
    int eventBase = 0;
    int errorBase = 0;
    if (!connection || !XScreenSaverQueryExtension(connection, &eventBase, &errorBase)) return std::nullopt;
    const std::unique_ptr<XScreenSaverInfo, decltype(&XFree)> info(XScreenSaverAllocInfo(), &XFree);
    if (!info || !XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info.get())) {
        return std::nullopt;
    }
    return info->idle;
}

}  // namespace korvel::platform
