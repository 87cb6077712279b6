#include "infrastructure/credentials/keychain_credential_store.h"

#include "infrastructure/credentials/keyring_lock.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <QPointer>

#include <utility>

namespace bruneld {

namespace {

// Runs one job to its end or to the timeout. A job that times out is left to finish (or hang)
// on its own; it deletes itself if it ever ends, and its late answer is ignored.
QCoro::Task<CredentialReadResult> finish(QKeychain::Job *job, std::chrono::milliseconds timeout, bool isRead)
{
    job->setAutoDelete(false);
    QPointer<QKeychain::Job> guard(job);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!guard)
        co_return CredentialReadResult::failed("the credential store went away");
    if (!done) {
        job->setAutoDelete(true);
        co_return CredentialReadResult::failed("the credential store did not answer in time");
    }
    // Read before anything else may run: the job goes at the next turn of the event loop.
    const QKeychain::Error error = job->error();
    const std::string errorText = job->errorString().toStdString();
    const std::string value = isRead && error == QKeychain::NoError
                                  ? static_cast<QKeychain::ReadPasswordJob *>(job)->textData().toStdString()
                                  : std::string();
    job->deleteLater();
    if (error == QKeychain::AccessDenied || error == QKeychain::AccessDeniedByUser)
        co_return CredentialReadResult::lockedStore(errorText);
    if (error == QKeychain::EntryNotFound) {
        // A locked keyring that cannot show its password prompt finds nothing in it.
        if (isRead) {
            const bool locked = co_await defaultKeyringLocked(timeout);
            if (locked)
                co_return CredentialReadResult::lockedStore("the keyring is locked");
        }
        co_return CredentialReadResult::missing();
    }
    if (error != QKeychain::NoError)
        co_return CredentialReadResult::failed(errorText);
    co_return CredentialReadResult::done(value);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout)
{
}

QCoro::Task<CredentialReadResult> KeychainCredentialStore::read(std::string key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(QString::fromStdString(key));
    // Never let qtkeychain write the secret to an unprotected settings file instead.
    job->setInsecureFallback(false);
    co_return co_await finish(job, m_timeout, true);
}

QCoro::Task<CredentialReadResult> KeychainCredentialStore::write(std::string key, std::string value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(QString::fromStdString(key));
    job->setInsecureFallback(false);
    job->setTextData(QString::fromStdString(value));
    co_return co_await finish(job, m_timeout, false);
}

QCoro::Task<CredentialReadResult> KeychainCredentialStore::remove(std::string key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(QString::fromStdString(key));
    job->setInsecureFallback(false);
    auto result = co_await finish(job, m_timeout, false);
    if (result.status == CredentialStatus::notFound)
        result.status = CredentialStatus::ok; // nothing left to remove
    co_return result;
}

} // namespace bruneld
