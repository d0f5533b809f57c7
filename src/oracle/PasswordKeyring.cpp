// Calls over QtKeychain's jobs. The synchronous ones run their job in a local event loop that a
// timer ends, so a keyring that never answers leaves the password unsaved instead of hanging; the
// background read lets a window go on while the keyring thinks.
#include "oracle/PasswordKeyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

const QString ServiceName = QStringLiteral("Tarnwick");

TKeyringStatus StatusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return TKeyringStatus::Ok;
    case QKeychain::EntryNotFound:
        return TKeyringStatus::NotFound;
    default:
        return TKeyringStatus::Unavailable;
    }
}

// Runs the job to its end (or the timeout) and maps its outcome.
TKeyringStatus RunJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(TPasswordKeyring::TimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        return TKeyringStatus::Unavailable;
    return StatusOf(job);
}

} // namespace

void TPasswordKeyring::ReadInBackground(const QString& key, QObject* context,
                                        std::function<void(const TKeyringRead&)> done)
{
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    auto answered = std::make_shared<bool>(false);
    const auto answer = [answered, done = std::move(done)](const TKeyringRead& read) {
        if (*answered)
            return;
        *answered = true;
        done(read);
    };
    QObject::connect(job, &QKeychain::Job::finished, context, [job, answer] {
        TKeyringRead read;
        read.Status = StatusOf(*job);
        if (read.Status == TKeyringStatus::Ok)
            read.Password = job->textData();
        answer(read);
    });
    // A keyring that answers after all still finds its job; only then is the job let go.
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    QTimer::singleShot(TimeoutMs, context, [answer] { answer(TKeyringRead()); });
    job->start();
}

TKeyringRead TPasswordKeyring::Read(const QString& key)
{
    // Parented to nothing and deleted here: a job that timed out may still answer later.
    auto* job = new QKeychain::ReadPasswordJob(ServiceName);
    job->setKey(key);
    TKeyringRead result;
    result.Status = RunJob(*job);
    if (result.Status == TKeyringStatus::Ok)
        result.Password = job->textData();
    job->deleteLater();
    return result;
}

TKeyringStatus TPasswordKeyring::Write(const QString& key, const QString& password)
{
    auto* job = new QKeychain::WritePasswordJob(ServiceName);
    job->setKey(key);
    job->setTextData(password);
    const TKeyringStatus status = RunJob(*job);
    job->deleteLater();
    return status;
}

TKeyringStatus TPasswordKeyring::Remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(ServiceName);
    job->setKey(key);
    const TKeyringStatus status = RunJob(*job);
    job->deleteLater();
    return status;
}
