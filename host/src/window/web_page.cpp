/*
 * Answers the engine's questions on behalf of a page: where it may navigate, which features it may
 * use and how its dialogs look. Navigation and permissions rest on the same isPackagedUi() test,
 * so changing that test changes both.
 */
#include "window/web_page.h"

#include <QMessageBox>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace korvel::window {
namespace {

bool isGrantable(QWebEnginePage::Feature feature) {
    switch (feature) {
        case QWebEnginePage::MediaAudioCapture:
        case QWebEnginePage::MediaVideoCapture:
        case QWebEnginePage::MediaAudioVideoCapture:
        case QWebEnginePage::DesktopVideoCapture:
        case QWebEnginePage::DesktopAudioVideoCapture:
        case QWebEnginePage::Notifications:
            return true;
        // Features not listed above, such as geolocation, are denied.
        default:
            return false;
    }
}

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::answerPermission);
}

bool WebPage::isPackagedUi(const QUrl& url) {
    return url.scheme() == QLatin1String("app") && url.host() == QLatin1String("ui");
}

// The frame argument is ignored, so subframes are held to the packaged UI as well.
bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) { return isPackagedUi(url); }

void WebPage::javaScriptAlert(const QUrl&, const QString& message) {
    QMessageBox::information(QWebEngineView::forPage(this), QStringLiteral("Korvel"), message);
}

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    // Enter picks Ok, the default button; dismissing the box counts as Cancel and gives the page
    // false.
    return QMessageBox::question(QWebEngineView::forPage(this), QStringLiteral("Korvel"), message,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

void WebPage::answerPermission(const QUrl& origin, Feature feature) {
    // Both tests must hold: the packaged origin asking for an unlisted feature is denied, and so
    // is another origin asking for the camera.
    const bool grant = isPackagedUi(origin) && isGrantable(feature);
    setFeaturePermission(origin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
}

}  // namespace korvel::window
