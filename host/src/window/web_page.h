#pragma once

#include <QWebEnginePage>

namespace korvel::window {

// A page that stays on the packaged UI: it refuses to navigate anywhere else (a foreign page would get the
// bridge) and grants media and notifications to the packaged origin alone. Its alert and confirm are the
// desktop's own message boxes.
class WebPage : public QWebEnginePage {
    Q_OBJECT

  public:
    WebPage(QWebEngineProfile* profile, QObject* parent);

    static bool isPackagedUi(const QUrl& url);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;

  private:
    void answerPermission(const QUrl& origin, Feature feature);
};

}  // namespace korvel::window
