#pragma once

#include <QWindow>

namespace korvel::platform {

// Keeps a not yet shown native window out of the taskbar and the pager.
void keepOutOfTaskbar(WId window);

}  // namespace korvel::platform
