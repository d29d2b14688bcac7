/*
 * Runs the update as a chain of asynchronous network replies. A check fetches the description,
 * compares its version with the running one and stores a newer release in `pending_`; an install
 * downloads that release into memory, verifies the signature and only then replaces the
 * executable. Results come back through the reply callback from the event loop, and `pending_` is
 * what links the two operations.
 */
#include "update/updater.h"

#include <QNetworkReply>
#include <memory>

#include "update/install.h"
#include "update/minisign.h"

namespace korvel::update {
namespace {

using nlohmann::ordered_json;

QNetworkRequest request(const QUrl& url) {
    QNetworkRequest request(url);
    // Redirects from https to plain http are refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A cached description could hide a new release, so the cache is bypassed.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

}  // namespace

Updater::Updater(QUrl endpoint, std::string publicKey, std::string runningVersion,
                 std::filesystem::path executable)
    : endpoint_(std::move(endpoint)),
      publicKey_(std::move(publicKey)),
      runningVersion_(std::move(runningVersion)),
      executable_(std::move(executable)) {}

void Updater::check(Reply reply) {
    QNetworkReply* answer = network_.get(request(endpoint_));
    // With `this` as context, the callback is dropped if the updater is destroyed first.
    connect(answer, &QNetworkReply::finished, this, [this, answer, reply] {
        // The reply is still emitting its signal here, so its deletion has to wait for the event
        // loop.
        answer->deleteLater();
        if (answer->error() != QNetworkReply::NoError) {
            return reply(Failure{"falha ao verificar atualizações: " + answer->errorString().toStdString()});
        }
        const QByteArray body = answer->readAll();
        auto release =
            parseRelease(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        if (!release.ok()) return reply(Failure{release.error()});
        const auto newer = compareVersions(release.value().version, runningVersion_);
        if (!newer.ok()) return reply(Failure{newer.error()});
        if (newer.value() <= 0) {
            // Forgets an earlier offer, so a later install cannot use it. Failed checks return
            // before this and leave `pending_` as it was.
            pending_.reset();
            return reply(ordered_json(nullptr));
        }
        // The artifact may be named relative to the description.
        Release offered = release.value();
        // With a description at /updates/latest.json, "pkg/app" becomes /updates/pkg/app; an
        // absolute address stays unchanged.
        offered.url = endpoint_.resolved(QUrl(QString::fromStdString(offered.url))).toString().toStdString();
        // Must be set before replying, because downloadAndInstall reads it inside its callback.
        pending_ = offered;
        ordered_json info{{"version", offered.version}, {"currentVersion", runningVersion_}};
        if (!offered.notes.empty()) info["notes"] = offered.notes;
        if (!offered.date.empty()) info["date"] = offered.date;
        reply(info);
    });
}

void Updater::downloadAndInstall(Progress progress, Reply reply) {
    if (pending_) return install(*pending_, std::move(progress), std::move(reply));
    check([this, progress = std::move(progress), reply = std::move(reply)](Result<ordered_json> found) {
        if (!found.ok()) return reply(found);
        if (!pending_) return reply(ordered_json(nullptr));
        install(*pending_, progress, reply);
    });
}

void Updater::install(const Release& release, Progress progress, Reply reply) {
    QNetworkReply* answer = network_.get(request(QUrl(QString::fromStdString(release.url))));
    // Shared pointers, since the buffer and the flag outlive this call and are used by callbacks
    // that each hold their own copy.
    auto content = std::make_shared<QByteArray>();
    auto started = std::make_shared<bool>(false);
    // Sends Started once, whichever signal arrives first. The length is null when the server gave
    // none.
    auto start = [answer, progress, started] {
        if (*started) return;
        *started = true;
        const QVariant length = answer->header(QNetworkRequest::ContentLengthHeader);
        progress(
            {{"event", "Started"},
             {"data", {{"contentLength", length.isValid() ? ordered_json(length.toLongLong()) : nullptr}}}});
    };
    connect(answer, &QNetworkReply::readyRead, this, [answer, content, progress, start] {
        start();
        const QByteArray chunk = answer->readAll();
        content->append(chunk);
        progress({{"event", "Progress"}, {"data", {{"chunkLength", chunk.size()}}}});
    });
    // `release` refers into `pending_`; the capture copies it, so a check that finishes during the
    // download cannot change the signature used here.
    connect(answer, &QNetworkReply::finished, this, [this, answer, content, progress, start, release, reply] {
        answer->deleteLater();
        if (answer->error() != QNetworkReply::NoError) {
            return reply(Failure{"falha ao baixar a atualização: " + answer->errorString().toStdString()});
        }
        // An empty body may bring no readyRead, so Started is ensured before Finished.
        start();
        // Finished marks the end of the download; verification and replacement can still fail
        // after it.
        progress({{"event", "Finished"}});
        const std::string_view bytes(content->constData(), static_cast<std::size_t>(content->size()));
        const auto verified = verifyMinisign(bytes, release.signature, publicKey_);
        if (!verified.ok()) return reply(Failure{"assinatura da atualização recusada: " + verified.error()});
        const auto installed = replaceExecutable(executable_, bytes);
        if (!installed.ok()) return reply(Failure{installed.error()});
        // Cleared only on success, so after a failure the next call downloads the same release
        // again without a new check.
        pending_.reset();
        reply(ordered_json(nullptr));
    });
}

}  // namespace korvel::update
