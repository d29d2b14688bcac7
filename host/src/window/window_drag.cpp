#include "window/window_drag.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace korvel::window {
namespace {

// Follows the pointer until any mouse button is released; it watches the whole application because the
// web view's own child widget receives the mouse events.
class ManualDrag : public QObject {
  public:
    explicit ManualDrag(QWidget* window)
        : window_(window), pointerStart_(QCursor::pos()), windowStart_(window->frameGeometry().topLeft()) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && window_) {
            window_->move(windowStart_ + (QCursor::pos() - pointerStart_));
        } else if (event->type() == QEvent::MouseButtonRelease || !window_) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QWidget> window_;
    QPoint pointerStart_;
    QPoint windowStart_;
};

}  // namespace

void startWindowDrag(QWidget* window) {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    QWindow* handle = window->windowHandle();
    if (handle && handle->startSystemMove()) return;
    new ManualDrag(window);
}

}  // namespace korvel::window
