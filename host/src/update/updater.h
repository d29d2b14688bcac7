#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "commands/result.h"
#include "update/release.h"

namespace korvel::update {

// Finds, downloads, verifies and installs new versions of the program from the release description at
// the update address. The last release a check found is the one installed.
class Updater : public QObject {
    Q_OBJECT

  public:
    using Reply = std::function<void(Result<nlohmann::ordered_json>)>;
    // {"event": "Started", "data": {"contentLength": n | null}}, {"event": "Progress", "data":
    // {"chunkLength": n}}, {"event": "Finished"}
    using Progress = std::function<void(nlohmann::ordered_json)>;

    Updater(QUrl endpoint, std::string publicKey, std::string runningVersion,
            std::filesystem::path executable);

    // The offered update ({version, currentVersion, notes?, date?}), or null when there is none newer.
    void check(Reply reply);
    // Installs the pending update (checking first when none is); null also when there is nothing to
    // install. Nothing is installed unless the signature is the compiled-in key's.
    void downloadAndInstall(Progress progress, Reply reply);

  private:
    void install(const Release& release, Progress progress, Reply reply);

    QNetworkAccessManager network_;
    QUrl endpoint_;
    std::string publicKey_;
    std::string runningVersion_;
    std::filesystem::path executable_;
    std::optional<Release> pending_;
};

}  // namespace korvel::update
