#include "state/host_state.h"

#include "domain/json_values.h"
#include "infrastructure/signaling/signaling_server.h"
#include "platform/automation_queue.h"
#include "platform/host_automation.h"
#include "shared/detached_task.h"
#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/action_engine.h"
#include "state/database_workspace_store.h"
#include "state/host_trackpad.h"
#include "state/workspace_store.h"
#include "state/profile_folder_sync.h"

#include <algorithm>
#include <exception>
#include <map>

namespace bruneld {

namespace {

QCoro::Task<void> performTrackpadGesture(ActionEngine &engine, std::string trigger)
{
    const auto result = co_await engine.performMagicTrackpadTrigger(trigger);
    if (!result)
        logLine("Host", "Trackpad gesture " + trigger + " failed: " + result.error);
}

} // namespace

HostState::HostState(PairingSession session, std::vector<Device> devices, HostIdentity identity,
                     std::vector<Profile> profiles, SyncRevision revision, TimerSource &timers,
                     HostAutomation &automation, Options options, QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_automation(automation)
    , m_options(std::move(options))
    , m_hostIdentity(std::move(identity))
    , m_syncRevision(revision)
    , m_devices(std::move(devices))
    , m_profiles(std::move(profiles))
    , m_pairingSession(std::move(session))
{
    m_transfers = std::make_unique<HostTransfers>(
        [this](const DataChannelMessage &message) { sendData(message.type, message.data); },
        [this](const std::string &text) {
            if (const auto result = m_automation.setClipboardText(text); !result)
                logLine("Host", "Could not set the clipboard: " + result.error);
        },
        m_timers.clock(), m_options.environment);
    m_automationQueue = std::make_unique<AutomationQueue>(
        m_automation, m_options.automationOnWorkerThread ? AutomationQueue::Thread::worker
                                                         : AutomationQueue::Thread::caller);
    // The engine only calls back into this object after construction, from later events.
    m_engine = std::make_unique<ActionEngine>(*this, *m_automationQueue, m_timers);
    m_trackpadOutput = std::make_unique<ProcessHostTrackpadOutputAdapter>(m_automationQueue->detachedInput("Trackpad"));
    m_trackpadProcessor = std::make_unique<HostTrackpadEventProcessor>(
        *m_trackpadOutput,
        [this](const std::string &trigger) { startDetached(performTrackpadGesture(*m_engine, trigger), "Host"); },
        m_timers);
}

HostState::~HostState()
{
    QObject::disconnect(m_currentSocketWatch);
}

void HostState::notify()
{
    Q_EMIT changed();
}

std::uint16_t HostState::signalingPort() const
{
    return m_signalingServer ? m_signalingServer->port() : 0;
}

const std::string &HostState::mediaReceiveDirectoryPath() const
{
    return m_transfers->mediaReceiveDirectoryPath();
}

void HostState::setMediaReceiveDirectoryPath(std::string_view path)
{
    m_transfers->setMediaReceiveDirectoryPath(path);
}

std::vector<Device> HostState::visibleDevices() const
{
    std::vector<Device> visible;
    std::copy_if(m_devices.begin(), m_devices.end(), std::back_inserter(visible),
                 [](const Device &device) { return !isOfflineUnknownDevice(device); });
    return visible;
}

bool HostState::isOfflineUnknownDevice(const Device &device)
{
    return device.presence == DevicePresence::offline && !device.lastSeenAt
        && trimmed(device.networkLabel).empty();
}

const Device *HostState::deviceById(const std::optional<std::string> &id) const
{
    if (!id)
        return nullptr;
    const int index = deviceIndex(*id);
    return index < 0 ? nullptr : &m_devices[static_cast<std::size_t>(index)];
}

int HostState::deviceIndex(std::string_view id) const
{
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [&](const Device &device) { return device.id == id; });
    return found == m_devices.end() ? -1 : static_cast<int>(found - m_devices.begin());
}

void HostState::upsertDevice(Device device)
{
    const int index = deviceIndex(device.id);
    if (index < 0)
        m_devices.push_back(std::move(device));
    else
        m_devices[static_cast<std::size_t>(index)] = std::move(device);
}

void HostState::replaceDevice(std::string_view id, const DeviceChanges &changes)
{
    const int index = deviceIndex(id);
    if (index >= 0)
        m_devices[static_cast<std::size_t>(index)] = m_devices[static_cast<std::size_t>(index)].copyWith(changes);
}

bool HostState::hasDeviceBundleOverride(const std::string &deviceId) const
{
    const int index = deviceIndex(deviceId);
    return index >= 0 && !trimmed(m_devices[static_cast<std::size_t>(index)].profileBundleJson).empty();
}

std::optional<std::string> HostState::timerRuntimeScopeDeviceId(const std::optional<std::string> &deviceId) const
{
    if (deviceId && hasDeviceBundleOverride(*deviceId))
        return deviceId;
    return std::nullopt;
}

// --- Loading ---------------------------------------------------------------------------------

QCoro::Task<void> HostState::initPersistence(HostDatabase &database)
{
    m_databaseStore = std::make_unique<DatabaseWorkspaceStore>(database);
    co_await initPersistence(*m_databaseStore);
}

QCoro::Task<void> HostState::initPersistence(WorkspaceStore &store)
{
    m_database = &store;
    const std::vector<Device> storedDevices = co_await store.loadDevices();
    std::vector<Profile> storedProfiles = co_await store.loadProfiles();
    if (!storedDevices.empty())
        m_devices = dedupeDevices(storedDevices);
    if (!storedProfiles.empty())
        m_profiles = std::move(storedProfiles);
    notify();
}

std::vector<Device> HostState::dedupeDevices(const std::vector<Device> &devices)
{
    std::vector<Device> kept;
    std::map<std::string, std::size_t> positionById;
    for (const Device &device : devices) {
        const auto [position, isNew] = positionById.try_emplace(device.id, kept.size());
        if (isNew)
            kept.push_back(device);
        else if (preferDevice(device, kept[position->second]))
            kept[position->second] = device;
    }
    return kept;
}

bool HostState::preferDevice(const Device &candidate, const Device &kept)
{
    const bool candidateConnected = candidate.presence == DevicePresence::connected;
    const bool keptConnected = kept.presence == DevicePresence::connected;
    if (candidateConnected && !keptConnected)
        return true;
    const auto timeOf = [](const Device &device) {
        return device.lastSeenAt.value_or(device.pairedAt.value_or(TimePoint{}));
    };
    return timeOf(candidate) > timeOf(kept);
}

// --- Saving ----------------------------------------------------------------------------------

QCoro::Task<void> HostState::persistState()
{
    if (!m_database)
        co_return;
    Completion<bool> done;
    m_persistWaiters.push_back(done);
    if (!m_persistRunning)
        startDetached(runPersistPasses(), "Host");
    co_await done;
}

QCoro::Task<void> HostState::runPersistPasses()
{
    m_persistRunning = true;
    while (!m_persistWaiters.empty()) {
        // Everyone who asked before this pass starts is served by it; later requests wait for
        // the next pass. Each record is taken from the live list when its turn comes, so one removed meanwhile
        // is skipped rather than written back after its row was deleted.
        const std::vector<Completion<bool>> waiters = std::exchange(m_persistWaiters, {});
        std::vector<std::string> deviceIds, profileIds;
        for (const Device &device : m_devices)
            deviceIds.push_back(device.id);
        for (const Profile &profile : m_profiles)
            profileIds.push_back(profile.id);
        std::exception_ptr failure;
        try {
            for (const std::string &id : deviceIds) {
                if (const Device *device = deviceById(id))
                    co_await m_database->saveDevice(*device);
            }
            for (const std::string &id : profileIds) {
                const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                                [&](const Profile &profile) { return profile.id == id; });
                if (found != m_profiles.end())
                    co_await m_database->saveProfile(*found);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Resumed from the event loop, not from inside this pass.
        QMetaObject::invokeMethod(this, [waiters, failure] {
            for (const auto &waiter : waiters) {
                if (failure)
                    waiter.fail(failure);
                else
                    waiter.resolve(true);
            }
        }, Qt::QueuedConnection);
    }
    m_persistRunning = false;
}

void HostState::persistInBackground()
{
    startDetached(persistState(), "Host");
}

} // namespace bruneld
