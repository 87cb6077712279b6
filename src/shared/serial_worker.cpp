#include "shared/serial_worker.h"

#include "shared/runtime/log.h"

#include <QMetaObject>

namespace bruneld {

SerialWorker::SerialWorker(QString threadName, std::string logTag)
    : m_logTag(std::move(logTag))
    , m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(threadName);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SerialWorker::~SerialWorker()
{
    // Quitting from inside the queue lets every job posted before it run first, so no awaited
    // future is left unfinished.
    QMetaObject::invokeMethod(
        m_context.get(), [this] { m_thread.quit(); }, Qt::QueuedConnection);
    m_thread.wait();
    m_context.reset();
}

void SerialWorker::post(std::function<void()> job)
{
    m_owner.check("SerialWorker::post");
    QMetaObject::invokeMethod(
        m_context.get(),
        [tag = &m_logTag, job = std::move(job)] {
            // An exception leaving a queued call would end the process.
            try {
                job();
            } catch (const std::exception &error) {
                logLine(*tag, std::string("Worker job failed: ") + error.what());
            } catch (...) {
                logLine(*tag, "Worker job failed");
            }
        },
        Qt::QueuedConnection);
}

} // namespace bruneld
