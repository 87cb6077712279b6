#include "infrastructure/persistence/latest_file_writer.h"

#include "shared/runtime/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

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

LatestFileWriter::LatestFileWriter(std::string logTag) : m_logTag(std::move(logTag)), m_worker([this] { run(); }) {}

LatestFileWriter::~LatestFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void LatestFileWriter::write(const QString &path, Producer produce)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending[path] = std::move(produce);
    }
    m_wake.notify_all();
}

void LatestFileWriter::remove(const QString &path)
{
    write(path, [] { return std::optional<std::string>(); });
}

void LatestFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
}

void LatestFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) {
            if (m_stopping)
                return;
            continue;
        }
        std::map<QString, Producer> batch;
        batch.swap(m_pending);
        m_busy = true;
        lock.unlock();
        for (auto &[path, produce] : batch) {
            std::string failure;
            try {
                failure = writeOrRemove(path, produce());
            } catch (const std::exception &error) {
                failure = error.what();
            } catch (...) {
                failure = "unknown error";
            }
            if (!failure.empty())
                logLine(m_logTag, "Could not write " + QFileInfo(path).fileName().toStdString() + ": " + failure);
        }
        lock.lock();
        m_busy = false;
        if (m_pending.empty())
            m_idle.notify_all();
    }
}

} // namespace bruneld
