#include "window/host_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWebChannel>

#include "app/qt_text.h"
#include "platform/taskbar.h"
#include "window/bridge.h"
#include "window/labels.h"
#include "window/web_page.h"

namespace korvel::window {

HostWindow::HostWindow(const WindowOptions& options, QWebEngineProfile* profile, WindowManager& manager,
                       commands::CommandQueue& queue)
    : QWidget(nullptr, Qt::Window),
      label_(QString::fromStdString(options.label)),
      options_(options),
      view_(new QWebEngineView(this)),
      bridge_(new Bridge(this, manager, queue)) {
    Qt::WindowFlags flags = Qt::Window;
    if (!options.decorations) flags |= Qt::FramelessWindowHint;
    if (options.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
    if (!options.focus) flags |= Qt::WindowDoesNotAcceptFocus;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating, !options.focus);
    // The main window lives as long as the program; every other one, page and renderer included, goes
    // when it closes.
    setAttribute(Qt::WA_DeleteOnClose, label_ != toQString(kMainLabel));
    setWindowTitle(QString::fromStdString(options.title));
    resize(options.width, options.height);
    setMinimumSize(options.minWidth, options.minHeight);
    if (!options.resizable) setFixedSize(options.width, options.height);

    auto* page = new WebPage(profile, view_);
    if (options.transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        page->setBackgroundColor(Qt::transparent);
    } else {
        // The same colour the page paints first, so the window never flashes white while the engine starts.
        const QColor background(app::kMainWindow.red, app::kMainWindow.green, app::kMainWindow.blue);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, background);
        setPalette(palette);
        setAutoFillBackground(true);
        page->setBackgroundColor(background);
    }
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("korvelBridge"), bridge_);
    page->setWebChannel(channel);
    view_->setPage(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    // The main window's title carries what its page puts in the document title: the unread count.
    if (label_ == toQString(kMainLabel)) {
        connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            if (!title.isEmpty()) setWindowTitle(title);
        });
    }
    view_->setUrl(QUrl(QStringLiteral("app://ui") + QString::fromStdString(options.page)));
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
    if (options_.x) {
        move(*options_.x, *options_.y);
    } else if (options_.center) {
        centreOnScreen();
    }
    if (options_.skipTaskbar) {
        // Qt has no flag for it on X11: the state goes on the native window before it is mapped.
        platform::keepOutOfTaskbar(winId());
    }
    show();
    if (options_.focus) {
        raise();
        activateWindow();
        view_->setFocus();
    }
}

}  // namespace korvel::window
