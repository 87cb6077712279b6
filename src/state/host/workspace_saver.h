#pragma once

// Writes the host's workspace to its store: only the records that differ from what the store
// was last given (or loaded from it), in passes that never overlap. A pass asked for while one
// runs gets one more pass after it. A record whose write failed still differs, so the next pass
// writes it again; the failure is logged and kept as the last save error until a pass succeeds,
// and while it stands a pass runs again every `retryInterval` on its own, so a folder that can
// be written again gets everything without another edit. GUI thread only.

#include "domain/device.h"
#include "domain/profile.h"
#include "shared/runtime/completion.h"
#include "state/host/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bruneld {

class TimerHandle;
class TimerSource;

class WorkspaceSaver final
{
public:
    static constexpr std::chrono::seconds retryInterval{5};

    // How a pass reads the live records when their turn comes, so one removed meanwhile is
    // skipped rather than written back after its row was deleted.
    struct Records
    {
        std::function<std::vector<std::string>()> deviceIds;
        std::function<std::vector<std::string>()> profileIds;
        std::function<const Device *(const std::string &)> device;
        std::function<const Profile *(const std::string &)> profile;
    };

    // onErrorChanged runs when the last save error is set or cleared.
    WorkspaceSaver(Records records, TimerSource &timers, std::function<void()> onErrorChanged);
    ~WorkspaceSaver();
    WorkspaceSaver(const WorkspaceSaver &) = delete;
    WorkspaceSaver &operator=(const WorkspaceSaver &) = delete;

    // Null until the host is given its store; without one nothing is written.
    void setStore(WorkspaceStore *store) { m_store = store; }
    // The records as the store holds them (after loading): equal ones are not written again.
    void remember(const std::vector<Device> &devices, const std::vector<Profile> &profiles);

    // The next pass writes every record, changed or not.
    void markEverything() { m_writeEverything = true; }

    // Deletes the record now; a failed delete is reported and tried again by the next pass.
    QCoro::Task<void> deleteDevice(std::string id);
    QCoro::Task<void> deleteProfile(std::string id);

    // Runs a pass (or joins the one asked for after the running pass) and throws the store's
    // error of that pass.
    QCoro::Task<void> save();
    // What a pass left: the store's error, null when it worked (logged and kept all the same).
    struct Outcome
    {
        std::exception_ptr failure;
    };
    // save() handing the store's error back instead of throwing it.
    QCoro::Task<Outcome> trySave();
    // Resumes at once those waiting on a pass that has ended (the event loop would do it next).
    // The destructor does it too, so an owner whose callers use parts it destroys first calls
    // it before them.
    void finishWaiting();

    // The text of the last failed write ("" after a pass that wrote everything).
    const std::string &lastError() const { return m_lastError; }
    // What the last failed write means for the user; empty while nothing failed.
    const std::optional<StoreProblem> &lastProblem() const { return m_lastProblem; }
    // The records (and deletions) the store does not have yet, named for a log line; "" when
    // it has everything.
    std::string unsavedSummary() const;

private:
    QCoro::Task<void> runPasses();
    QCoro::Task<void> retry();
    void report(const std::exception_ptr &failure);
    void cleared();

    Records m_records;
    TimerSource &m_timers;
    std::function<void()> m_onErrorChanged;
    WorkspaceStore *m_store = nullptr;
    std::map<std::string, Device> m_storedDevices;
    std::map<std::string, Profile> m_storedProfiles;
    std::set<std::string> m_deletedDevices;
    std::set<std::string> m_deletedProfiles;
    bool m_writeEverything = false;
    bool m_running = false;
    std::vector<Completion<bool>> m_waiters;
    struct Settled
    {
        std::vector<Completion<bool>> waiters;
        std::exception_ptr failure;
    };
    std::vector<Settled> m_settled; // passes that ended, their waiters not yet resumed
    bool m_closing = false;
    std::string m_lastError;
    std::optional<StoreProblem> m_lastProblem;
    std::unique_ptr<TimerHandle> m_retry; // runs while m_lastError stands
    // Waiters are resumed only while the saver (and the host state owning it) still exists.
    QObject m_context;
};

} // namespace bruneld
