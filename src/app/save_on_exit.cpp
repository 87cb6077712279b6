#include "app/save_on_exit.h"

#include "app/app_strings.h"

#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/host_state.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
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

SaveOnExit::SaveOnExit(HostState &host, TimerSource &timers, const AppStateScope *scope, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_timers(timers)
    , m_scope(scope)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SaveOnExit::finishOnQuit);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { finishSaving(); });
}

void SaveOnExit::finishOnQuit()
{
    // Once the user chose to quit without them, no second wait.
    if (!m_lost && !finishSaving())
        noteLost();
}

bool SaveOnExit::confirmQuit()
{
    if (finishSaving())
        return true;
    if (!askQuitAnyway()) {
        logLine("App", "Quitting cancelled: the changes are not saved yet");
        m_gaveUp = false; // the next try waits again
        return false;
    }
    noteLost();
    return true;
}

bool SaveOnExit::askQuitAnyway()
{
    const auto text = [this](const char *english, const char *japanese) {
        return m_scope ? pickText(*m_scope, QString::fromUtf8(english), QString::fromUtf8(japanese))
                       : QString::fromUtf8(english);
    };
    QMessageBox question(
        QMessageBox::Warning, text("BRUNELD", "BRUNELD"),
        text("Your changes could not be saved. Quit anyway?", "変更を保存できませんでした。このまま終了しますか?"));
    question.setObjectName(questionName);
    QPushButton *quit = question.addButton(text("Quit", "終了"), QMessageBox::DestructiveRole);
    QPushButton *cancel = question.addButton(text("Cancel", "キャンセル"), QMessageBox::RejectRole);
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    logLine("App", "Asking whether to quit without the unsaved changes");
    question.exec();
    return question.clickedButton() == quit;
}

void SaveOnExit::noteLost()
{
    m_lost = true;
    const std::string unsaved = m_host.unsavedChanges();
    logLine("App", "Ending without saving " + (unsaved.empty() ? std::string("the last changes") : unsaved));
}

bool SaveOnExit::finishSaving()
{
    if (m_gaveUp)
        return false;
    // Exit saves before the quit and the quit itself asks again: nothing changed since the last
    // whole pass means nothing to wait for.
    if (m_savedWhole && m_host.unsavedChanges().empty())
        return true;
    m_savedWhole = false;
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
    m_savedWhole = true;
    return true;
}

} // namespace bruneld
