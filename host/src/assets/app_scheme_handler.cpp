/*
 * Answers the web view's requests for the packaged UI: the path is looked up in the asset table,
 * decompressed and sent back with its content type. The start page alone is also rewritten to
 * carry its policy. The configuration is held by reference, so it must outlive the handler.
 */
#include "assets/app_scheme_handler.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <array>

#include "assets/content_policy.h"
#include "assets/content_type.h"

namespace korvel::assets {
namespace {

// Four 32-bit words from the system's generator make 16 bytes, or 24 Base64 characters.
std::string freshNonce() {
    std::array<quint32, 4> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    return QByteArray(reinterpret_cast<const char*>(random.data()), sizeof random).toBase64().toStdString();
}

}  // namespace

AppSchemeHandler::AppSchemeHandler(const app::EmbeddedConfig& config, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), config_(config) {}

void AppSchemeHandler::registerScheme() {
    QWebEngineUrlScheme scheme("app");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Never LocalScheme: it silently breaks fetch to the service. Secure makes getUserMedia available.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    const std::string path = url.path().toStdString();
    const AssetEntry* entry = url.host() == QLatin1String("ui") ? findAsset(config_.assets, path) : nullptr;
    if (!entry) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);

    auto bytes = decompress(*entry);
    // A start page that cannot take the policy leaves bytes empty, so the check below fails the
    // request. The policy and the tag must get the same nonce, or the style would be refused.
    if (bytes && path == config_.mainWindow.page) {
        const std::string nonce = freshNonce();
        bytes = applyPolicy(*bytes, buildPolicy(config_.scriptHashes, nonce), nonce);
    }
    if (!bytes) return job->fail(QWebEngineUrlRequestJob::RequestFailed);

    // Parented to the job, which reads it after this method has returned and deletes it when it
    // goes.
    auto* body = new QBuffer(job);
    body->setData(QByteArray::fromStdString(*bytes));
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArray::fromStdString(std::string(contentTypeFor(path))), body);
}

}  // namespace korvel::assets
