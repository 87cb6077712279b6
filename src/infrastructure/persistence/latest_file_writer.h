#pragma once

// Writes files on one worker thread of its own, the latest content of a file winning: a burst
// of writes to one file while the worker is busy ends in one write of the last content. Each
// write is atomic (QSaveFile), so a crash leaves the old file or the new one, never half of it.
//
// Threads: write, remove and flush are called on one thread (the GUI thread); the producers
// given to write run on the worker and must only read what they captured.

#include "shared/serial_worker.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace bruneld {

class LatestFileWriter final
{
public:
    // The content of a file, made on the worker; nothing means "remove the file".
    using Producer = std::function<std::optional<std::string>()>;

    explicit LatestFileWriter(std::string logTag);
    // Finishes what is queued first.
    ~LatestFileWriter();

    LatestFileWriter(const LatestFileWriter &) = delete;
    LatestFileWriter &operator=(const LatestFileWriter &) = delete;

    void write(const QString &path, Producer produce);
    void remove(const QString &path);
    // Returns once everything queued before the call is on disk (or has failed, logged).
    void flush();
    // Called on the worker after each write that failed (and was logged); once this returns, an
    // earlier handler is not called any more. It must not call back into the writer. Any thread.
    void setFailureHandler(std::function<void()> handler);

private:
    // On the worker: takes every pending write and carries it out.
    void writePending();

    std::string m_logTag;
    std::mutex m_mutex;
    std::map<QString, Producer> m_pending; // under m_mutex
    bool m_drainQueued = false;            // under m_mutex: a writePending job is on its way
    std::function<void()> m_onFailure;     // under m_mutex
    // Last: its destruction runs the queued jobs while the members above still live.
    SerialWorker m_worker;
};

} // namespace bruneld
