/*
 * Each operation builds one QtKeychain job, suspends its coroutine until that job has finished,
 * then turns the job's error code into a result or a SecureStorageError. The job is owned by the
 * operation's coroutine frame, so it outlives the wait and its outcome can be read afterwards.
 */
#include "KeychainSecureStorage.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace kestrowan {
namespace {

template <typename Job>
std::unique_ptr<Job> makeJob(const QString &key)
{
    auto job = std::make_unique<Job>(QString::fromLatin1(KeychainSecureStorage::serviceName));
    // The unique_ptr owns the job. With auto-deletion on, the job would also delete itself after
    // finishing, and error() would read freed memory.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Runs the job and waits for its end. The wait is in place before start():
// a job that fails at once may finish inside start() itself.
QCoro::Task<> run(QKeychain::Job &job)
{
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await std::move(finished);
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    throw SecureStorageError("secure storage: " + job.errorString().toStdString());
}

} // namespace

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    co_await run(*job);
    // Tested before the general check, because a missing entry is also an error code other than
    // NoError.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail(*job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        fail(*job);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await run(*job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job);
}

} // namespace kestrowan
