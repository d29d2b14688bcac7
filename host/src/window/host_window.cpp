#include "window/host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWebChannel>

#include "app/qt_text.h"
#include "window/bridge.h"
#include "window/labels.h"
#include "window/web_page.h"

namespace korvel::window {

HostWindow::HostWindow(const app::WindowSpec& spec, QWebEngineProfile* profile, WindowManager& manager,
                       commands::CommandQueue& queue)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      label_(toQString(spec.label)),
      view_(new QWebEngineView(this)) {
    setWindowTitle(toQString(spec.title));
    resize(spec.width, spec.height);
    setMinimumSize(spec.minWidth, spec.minHeight);

    // The same colour the page paints first, so the window never flashes white while the engine starts.
    const QColor background(spec.red, spec.green, spec.blue);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* page = new WebPage(profile, view_);
    page->setBackgroundColor(background);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("korvelBridge"), new Bridge(this, manager, queue));
    page->setWebChannel(channel);
    view_->setPage(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    view_->setUrl(QUrl(QStringLiteral("app://ui") + toQString(spec.page)));
}

void HostWindow::centreOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void HostWindow::bringForward() {
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void HostWindow::closeEvent(QCloseEvent* event) {
    if (label_ != toQString(kMainLabel)) return QWidget::closeEvent(event);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        event->ignore();
        hide();
        return;
    }
    // Without a tray there is no way back to a hidden window, so closing it ends the program.
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}

void HostWindow::present() {
    centreOnScreen();
    show();
    raise();
    activateWindow();
    view_->setFocus();
}

}  // namespace korvel::window
