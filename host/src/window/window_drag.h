#pragma once

#include <QWidget>

namespace korvel::window {

// Moves a frameless window with the pointer while the mouse button that started the drag stays down. The
// window manager does it when it can; without one (or when it refuses) the host follows the pointer itself.
void startWindowDrag(QWidget* window);

}  // namespace korvel::window
