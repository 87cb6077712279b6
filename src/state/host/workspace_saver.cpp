/*
 * Writes the devices and profiles that differ from what the store last took, in passes run by one
 * detached coroutine. Each save() queues a waiter, and a pass serves everyone queued before it
 * began, so many requests share one pass. The m_stored maps hold what the store is known to have,
 * and comparing them with the live records decides what is written. Removals that failed are
 * queued and tried again at the start of a pass. A failure goes to the waiters and keeps a
 * periodic retry going until a pass clears it.
 */
#include "state/host/workspace_saver.h"

#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/host/workspace_store.h"
#include "state/log_tags.h"

#include <QTimer>

#include <exception>
#include <utility>

namespace bruneld {

namespace {

std::string errorText(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is the standard way to look inside an exception_ptr.
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

WorkspaceSaver::WorkspaceSaver(Records records, TimerSource &timers, std::function<void()> onErrorChanged)
    : m_records(std::move(records))
    , m_timers(timers)
    , m_onErrorChanged(std::move(onErrorChanged))
{
}

WorkspaceSaver::~WorkspaceSaver()
{
    // A pass that has ended has its outcome: its waiters get it now rather than never, as the
    // zero-timer that would resume them dies with this object.
    m_closing = true;
    finishWaiting();
}

// Called by the zero-timer and by the destructor. The list is emptied before the first waiter
// resumes, so a nested call finds nothing to do and no waiter is answered twice. Several passes
// may have ended since the last call; they are answered in order.
void WorkspaceSaver::finishWaiting()
{
    // Resuming may end this object's owner: only locals are touched afterwards.
    const std::vector<Settled> settled = std::exchange(m_settled, {});
    for (const Settled &pass : settled) {
        for (const auto &waiter : pass.waiters) {
            if (pass.failure)
                waiter.fail(pass.failure);
            else
                waiter.resolve(true);
        }
    }
}

// Records passed here count as stored, so a pass skips them until they change. One that was never
// passed or written counts as unsaved.
void WorkspaceSaver::remember(const std::vector<Device> &devices, const std::vector<Profile> &profiles)
{
    for (const Device &device : devices)
        m_storedDevices.insert_or_assign(device.id, device);
    for (const Profile &profile : profiles)
        m_storedProfiles.insert_or_assign(profile.id, profile);
}

QCoro::Task<void> WorkspaceSaver::deleteDevice(std::string id)
{
    // Forgotten before the store is asked, so a device added again under this id counts as unsaved
    // and is written.
    m_storedDevices.erase(id);
    if (!m_store)
        co_return;
    try {
        co_await m_store->deleteDevice(id);
    } catch (...) {
        // The failure is not thrown to the caller: the id waits for the next pass, and report()
        // makes sure a retry timer exists.
        m_deletedDevices.insert(id);
        report(std::current_exception());
    }
}

QCoro::Task<void> WorkspaceSaver::deleteProfile(std::string id)
{
    m_storedProfiles.erase(id);
    if (!m_store)
        co_return;
    try {
        co_await m_store->deleteProfile(id);
    } catch (...) {
        m_deletedProfiles.insert(id);
        report(std::current_exception());
    }
}

QCoro::Task<void> WorkspaceSaver::save()
{
    // Asked while going away (by a waiter resumed then), there is no pass left to run.
    if (!m_store || m_closing)
        co_return;
    Completion<bool> done;
    // Queued before runPasses() starts, as its loop ends at once when there are no waiters. If a
    // pass is already running, the same loop picks this waiter up for the next one.
    m_waiters.push_back(done);
    if (!m_running)
        startDetached(runPasses(), kHostTag);
    co_await done;
}

QCoro::Task<WorkspaceSaver::Outcome> WorkspaceSaver::trySave()
{
    Outcome outcome;
    try {
        co_await save();
    } catch (...) {
        // The failure becomes a value, so the caller can await without a try block of its own.
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<void> WorkspaceSaver::runPasses()
{
    m_running = true;
    while (!m_waiters.empty()) {
        // Everyone who asked before this pass starts is served by it; later requests wait for
        // the next pass.
        const std::vector<Completion<bool>> waiters = std::exchange(m_waiters, {});
        const bool everything = std::exchange(m_writeEverything, false);
        // Only ids are noted, because records can come, go or change at each co_await below; every
        // id is looked up again when its turn comes.
        const std::vector<std::string> deviceIds = m_records.deviceIds();
        const std::vector<std::string> profileIds = m_records.profileIds();
        std::exception_ptr failure;
        try {
            // Removals go first, so that an id removed and then added again is not deleted after
            // its new record was written. The loop asks for begin() each time because
            // deleteDevice() may insert while this waits, and an id leaves the set only once its
            // removal worked.
            while (!m_deletedDevices.empty()) {
                const std::string id = *m_deletedDevices.begin();
                co_await m_store->deleteDevice(id);
                m_deletedDevices.erase(id);
            }
            while (!m_deletedProfiles.empty()) {
                const std::string id = *m_deletedProfiles.begin();
                co_await m_store->deleteProfile(id);
                m_deletedProfiles.erase(id);
            }
            // Each record as it is when its turn comes; what the store was given is what it holds.
            for (const std::string &id : deviceIds) {
                const Device *device = m_records.device(id);
                if (!device)
                    continue;
                const auto stored = m_storedDevices.find(id);
                if (!everything && stored != m_storedDevices.end() && stored->second == *device)
                    continue;
                // The pointer may not survive the wait, and the record may change meanwhile. The
                // copy is what the store gets: if a name goes from "A" to "B" during the write,
                // "A" is noted as stored, the two differ, and the next pass writes "B".
                Device written = *device;
                m_storedDevices.erase(id); // until the write is known to have worked
                co_await m_store->saveDevice(written);
                // A device removed during the write must not be noted as stored again, since
                // deleteDevice() has already dropped its entry.
                if (m_records.device(id))
                    m_storedDevices.insert_or_assign(id, std::move(written));
            }
            for (const std::string &id : profileIds) {
                const Profile *profile = m_records.profile(id);
                if (!profile)
                    continue;
                const auto stored = m_storedProfiles.find(id);
                if (!everything && stored != m_storedProfiles.end() && stored->second == *profile)
                    continue;
                Profile written = *profile;
                m_storedProfiles.erase(id);
                co_await m_store->saveProfile(written);
                if (m_records.profile(id))
                    m_storedProfiles.insert_or_assign(id, std::move(written));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // What this pass did not write still differs, so the next pass writes it.
            if (everything)
                m_writeEverything = true;
            // Must come before the next line, which builds the waiters' exception from the error
            // and problem that report() stores.
            report(failure);
            failure = std::make_exception_ptr(SaveFailure(m_lastError, m_lastProblem.value_or(StoreProblem{})));
        } else if (!m_lastError.empty() && m_deletedDevices.empty() && m_deletedProfiles.empty()) {
            // Reached only with no removal outstanding: one may have failed while this pass was
            // writing, and its error still stands.
            cleared();
        }
        // Resumed from the event loop, not from inside this pass.
        m_settled.push_back({waiters, failure});
        QTimer::singleShot(0, &m_context, [this] { finishWaiting(); });
    }
    // There is no co_await between the loop finding no waiters and this line, so a save() on the
    // same thread cannot slip in and be left without a pass.
    m_running = false;
}

QCoro::Task<void> WorkspaceSaver::retry()
{
    co_await trySave(); // logged and reported by the pass
}

void WorkspaceSaver::report(const std::exception_ptr &failure)
{
    const std::string error = errorText(failure);
    logLine(kHostTag, "Could not save the workspace (kept for the next save): " + error);
    const StoreProblem problem = m_store ? m_store->describe(failure) : StoreProblem{};
    // Compared before the old values are overwritten. A retry that fails in the same way is logged
    // again but does not call m_onErrorChanged.
    const bool changed = m_lastError != error || m_lastProblem != problem;
    m_lastError = error;
    m_lastProblem = problem;
    // One timer serves a whole run of failures; later ones neither restart nor double it.
    if (!m_retry)
        m_retry = m_timers.periodic(retryInterval, [this] {
            // A tick during a running pass is dropped; otherwise retry() queues a waiter of its
            // own, so a pass runs though nobody asked for a save.
            if (!m_running)
                startDetached(retry(), kHostTag);
        });
    if (changed && m_onErrorChanged)
        m_onErrorChanged();
}

void WorkspaceSaver::cleared()
{
    // Everything is reset before the callback, so whoever reads the error from it finds none.
    m_lastError.clear();
    m_lastProblem.reset();
    m_retry.reset();
    logLine(kHostTag, "The workspace is saved again");
    if (m_onErrorChanged)
        m_onErrorChanged();
}

// Uses the same comparison as a pass, so it names what the next one would write or remove, for
// example: the removal of device d1, profile "Work" (p2). A record whose write is under way is
// listed too, its stored entry being erased until the write succeeds.
std::string WorkspaceSaver::unsavedSummary() const
{
    std::vector<std::string> parts;
    for (const std::string &id : m_deletedDevices)
        parts.push_back("the removal of device " + id);
    for (const std::string &id : m_deletedProfiles)
        parts.push_back("the removal of profile " + id);
    for (const std::string &id : m_records.deviceIds()) {
        const Device *device = m_records.device(id);
        const auto stored = m_storedDevices.find(id);
        if (device && (stored == m_storedDevices.end() || !(stored->second == *device)))
            parts.push_back("device " + id);
    }
    for (const std::string &id : m_records.profileIds()) {
        const Profile *profile = m_records.profile(id);
        const auto stored = m_storedProfiles.find(id);
        if (profile && (stored == m_storedProfiles.end() || !(stored->second == *profile)))
            parts.push_back("profile \"" + profile->name + "\" (" + id + ")");
    }
    std::string summary;
    for (const std::string &part : parts)
        summary += (summary.empty() ? "" : ", ") + part;
    return summary;
}

} // namespace bruneld
