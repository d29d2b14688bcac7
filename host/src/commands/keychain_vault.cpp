/*
 * Keeps one secret in the credential store through QtKeychain, with a new job for each operation.
 * Each method prepares a job, connects its finished signal to the caller's callback and only then
 * starts it.
 */
#include "commands/keychain_vault.h"

#include <qt6keychain/keychain.h>

namespace korvel::commands {
namespace {

template <class Job>
Job* prepare(const QString& service, const QString& key) {
    auto* job = new Job(service);
    // The job deletes itself after finishing, so nothing here owns the pointer.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

}  // namespace

KeychainVault::KeychainVault(QString service, QString key)
    : service_(std::move(service)), key_(std::move(key)) {}

void KeychainVault::read(ReadDone done) {
    auto* job = prepare<QKeychain::ReadPasswordJob>(service_, key_);
    QObject::connect(job, &QKeychain::Job::finished, [job, done](QKeychain::Job*) {
        // Any error, a missing entry included, reads as no token.
        if (job->error() != QKeychain::NoError) return done(std::nullopt);
        done(job->textData().toStdString());
    });
    job->start();
}

void KeychainVault::write(const std::string& secret, WriteDone done) {
    auto* job = prepare<QKeychain::WritePasswordJob>(service_, key_);
    job->setTextData(QString::fromStdString(secret));
    QObject::connect(job, &QKeychain::Job::finished,
                     [done](QKeychain::Job* finished) { done(finished->error() == QKeychain::NoError); });
    job->start();
}

void KeychainVault::remove(RemoveDone done) {
    auto* job = prepare<QKeychain::DeletePasswordJob>(service_, key_);
    // The job's error is not looked at: done runs whether or not an entry was deleted.
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job*) { done(); });
    job->start();
}

}  // namespace korvel::commands
