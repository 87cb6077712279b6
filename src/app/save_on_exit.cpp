#include "app/save_on_exit.h"

#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/host_state.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>

#include <exception>
#include <memory>
#include <string>

namespace bruneld {

namespace {

// Outlives a wait that ran out of time: the save may still end later.
struct SaveWait
{
    QEventLoop loop;
    bool done = false;
    std::string error;
};

QCoro::Task<void> watchSave(QCoro::Task<void> save, std::shared_ptr<SaveWait> wait)
{
    try {
        co_await std::move(save);
    } catch (const std::exception &error) {
        wait->error = error.what();
    } catch (...) {
        wait->error = "unknown error";
    }
    wait->done = true;
    wait->loop.quit();
}

} // namespace

SaveOnExit::SaveOnExit(HostState &host, TimerSource &timers, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_timers(timers)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SaveOnExit::finishSaving);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { finishSaving(); });
}

bool SaveOnExit::finishSaving()
{
    if (m_gaveUp)
        return false;
    auto wait = std::make_shared<SaveWait>();
    // persistState waits for a pass that is running and then saves once more what changed
    // since, so nothing edited before this point is left out.
    [[maybe_unused]] auto watcher = watchSave(m_host.persistState(), wait);
    if (!wait->done) {
        logLine("App", "Waiting for the save to finish");
        const auto giveUp = m_timers.singleShot(limit, [wait] { wait->loop.quit(); });
        wait->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!wait->done) {
        m_gaveUp = true;
        logLine("App", "The save did not finish within " + std::to_string(limit.count()) + " s; ending without it");
        return false;
    }
    if (!wait->error.empty()) {
        logLine("App", "The save failed: " + wait->error);
        return false;
    }
    return true;
}

} // namespace bruneld
