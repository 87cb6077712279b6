#include "infrastructure/persistence/latest_file_writer.h"

#include "shared/runtime/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>
#include <utility>

namespace bruneld {

namespace {

// Returns the failure's text, "" when the file is written or removed.
std::string writeOrRemove(const QString &path, const std::optional<std::string> &content)
{
    if (!content) {
        QFile file(path);
        if (file.exists() && !file.remove())
            return file.errorString().toStdString();
        return {};
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return "cannot create the folder";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    if (file.write(content->data(), qint64(content->size())) != qint64(content->size())) {
        file.cancelWriting();
        return file.errorString().toStdString();
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return {};
}

} // namespace

LatestFileWriter::LatestFileWriter(std::string logTag)
    : m_logTag(std::move(logTag))
    , m_worker(QStringLiteral("file writer"), m_logTag)
{
}

LatestFileWriter::~LatestFileWriter() = default;

void LatestFileWriter::write(const QString &path, Producer produce)
{
    bool queueDrain = false;
    {
        std::lock_guard lock(m_mutex);
        m_pending[path] = std::move(produce);
        queueDrain = !std::exchange(m_drainQueued, true);
    }
    // Writes that come while a drain is on its way join it.
    if (queueDrain)
        m_worker.post([this] { writePending(); });
}

void LatestFileWriter::remove(const QString &path)
{
    write(path, [] { return std::optional<std::string>(); });
}

void LatestFileWriter::setFailureHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_onFailure = std::move(handler);
}

void LatestFileWriter::flush()
{
    // Jobs run in order: once this one has, every drain queued before it has too.
    m_worker.submit([] {}).waitForFinished();
}

void LatestFileWriter::writePending()
{
    std::map<QString, Producer> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_pending);
        m_drainQueued = false;
    }
    for (auto &[path, produce] : batch) {
        std::string failure;
        try {
            failure = writeOrRemove(path, produce());
        } catch (const std::exception &error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
        if (failure.empty())
            continue;
        logLine(m_logTag, "Could not write " + QFileInfo(path).fileName().toStdString() + ": " + failure);
        // Under the lock, so a handler set to nothing is never called afterwards.
        std::lock_guard lock(m_mutex);
        if (m_onFailure)
            m_onFailure();
    }
}

} // namespace bruneld
