/*
 * Builds the host's parts, connects them through callbacks and forwards each public operation to
 * the part that does the work. Control enters from the screens or from the link's signals, and
 * changes go back out through notify(). Loading hands the saver its store and then replaces the
 * seed records, so a save made before initPersistence writes nothing. Edits end in saveChanges()
 * and then finishChange(), which keeps a failed write from hiding the change from the screens. The
 * order in which parts are made and torn down matters, because they hold references to each other.
 */
#include "state/host_state.h"

#include "domain/json_values.h"
#include "domain/profile_lookup.h"
#include "infrastructure/network_info/local_addresses.h"
#include "platform/host/automation_queue.h"
#include "platform/host/host_automation.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/engine/action_engine.h"
#include "state/engine/timer_actions.h"
#include "state/host/database_workspace_store.h"
#include "state/host/host_trackpad.h"
#include "state/host/pairing_flow.h"
#include "state/host/phone_link.h"
#include "state/host/profile_folder_sync.h"
#include "state/host/profile_sync_pusher.h"
#include "state/host/workspace_saver.h"
#include "state/host/workspace_store.h"

#include <algorithm>
#include <exception>
#include <map>

namespace bruneld {

namespace {

// Takes the trigger by value: the coroutine can outlive the string its caller passed, so it needs
// its own copy. The engine is held by reference and must outlive the gesture. Nobody awaits this
// task, so a failed result ends in the log.
QCoro::Task<void> performTrackpadGesture(ActionEngine &engine, std::string trigger)
{
    const auto result = co_await engine.performMagicTrackpadTrigger(trigger);
    if (!result)
        logLine("Host", "Trackpad gesture " + trigger + " failed: " + result.error);
}

} // namespace

// Parts made later take earlier ones by dereferenced pointer, so moving a make_unique up can
// dereference null: the queue comes before the engine and the trackpad output, the link and the
// saver before the pairing flow. Lambdas capture only `this` and look members up when called, so
// they may name parts made further down.
HostState::HostState(PairingSession session, std::vector<Device> devices, HostIdentity identity,
                     std::vector<Profile> profiles, SyncRevision revision, TimerSource &timers,
                     HostAutomation &automation, Options options, QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_automation(automation)
    , m_options(std::move(options))
    , m_hostIdentity(std::move(identity))
    , m_devices(std::move(devices), [this] { return m_timers.now(); })
    , m_profileStore(std::move(profiles), revision, m_devices, [this] { return m_timers.now(); })
{
    m_link = std::make_unique<PhoneLink>(PhoneLink::Options{.signalingPort = m_options.signalingPort,
                                                            .listenAddress = m_options.signalingListenAddress,
                                                            .makePeerSession = m_options.makePeerSession,
                                                            .certificateFile = m_options.certificateFile});
    // Both callbacks return nothing to the transfers: the result of sendData is dropped, and a
    // clipboard failure is only logged.
    m_transfers = std::make_unique<HostTransfers>(
        [this](const DataChannelMessage &message) { sendData(message.type, message.data); },
        [this](const std::string &text) {
            if (const auto result = m_automation.setClipboardText(text); !result)
                logLine("Host", "Could not set the clipboard: " + result.error);
        },
        m_timers.clock(), m_options.environment);
    m_automationQueue = std::make_unique<AutomationQueue>(m_automation, m_options.automationOnWorkerThread
                                                                            ? AutomationQueue::Thread::worker
                                                                            : AutomationQueue::Thread::caller);
    m_profileSync = std::make_unique<ProfileSyncPusher>(
        m_options.profileSyncOnWorkerThread ? ProfileSyncPusher::Thread::worker : ProfileSyncPusher::Thread::caller);
    // The engine only calls back into this object after construction, from later events.
    m_engine = std::make_unique<ActionEngine>(*this, *m_automationQueue, m_timers);
    m_trackpadOutput = std::make_unique<ProcessHostTrackpadOutputAdapter>(m_automationQueue->detachedInput("Trackpad"));
    // The gesture runs detached, so the processor's callback does not wait for the action to
    // finish.
    m_trackpadProcessor = std::make_unique<HostTrackpadEventProcessor>(
        *m_trackpadOutput,
        [this](const std::string &trigger) { startDetached(performTrackpadGesture(*m_engine, trigger), "Host"); },
        m_timers);
    // The record callbacks use m_pairing, which is still null here, so no pass may run before the
    // constructor has finished.
    m_saver = std::make_unique<WorkspaceSaver>(
        WorkspaceSaver::Records{
            .deviceIds =
                [this] {
                    std::vector<std::string> ids;
                    // A request waiting for the user is not stored: it must not outlive the run.
                    for (const Device &device : m_devices.all())
                        if (!m_pairing->isUndecidedRequest(device))
                            ids.push_back(device.id);
                    return ids;
                },
            .profileIds =
                [this] {
                    std::vector<std::string> ids;
                    for (const Profile &profile : m_profileStore.profiles())
                        ids.push_back(profile.id);
                    return ids;
                },
            .device = [this](const std::string &id) { return deviceById(id); },
            .profile = [this](const std::string &id) { return m_profileStore.find(id); },
        },
        m_timers, [this] { notify(); });
    m_pairing = std::make_unique<PairingFlow>(
        std::move(session), m_hostIdentity, m_devices, *m_link, *m_saver, m_timers,
        PairingFlow::Hooks{
            .notify = [this] { notify(); },
            // Its uploads die with its channel: no one could finish them, and their files would
            // linger.
            .clientDropped =
                [this] {
                    m_transfers->discardIncomingTransfers();
                    m_trackpadProcessor->reset();
                },
            .localAddresses =
                [this] { return m_options.localAddresses ? m_options.localAddresses() : getAllLocalIpAddresses(); },
        });
}

// The body runs while every member still exists. Members then go in reverse order of declaration,
// so the pairing flow goes before the link and the saver it refers to.
HostState::~HostState()
{
    // The link's last signals (sockets closing with the server) must not reach a half-destroyed
    // host state.
    m_link->disconnect(this);
    // Whoever awaits a save that has ended resumes while the flow and link it uses still exist.
    m_saver->finishWaiting();
}

// The saver calls this too, so a save error that appears or clears refreshes the screens without
// an edit.
void HostState::notify()
{
    Q_EMIT changed();
}

void HostState::notifyTimerCount()
{
    Q_EMIT timerCountChanged();
}

DeviceId HostState::currentDeviceId() const
{
    return m_link->currentDeviceId();
}

void HostState::setMediaReceiveDirectoryPath(std::string_view path)
{
    m_transfers->setMediaReceiveDirectoryPath(path);
}

void HostState::setMaxUploadBytes(std::int64_t bytes)
{
    m_transfers->setMaxUploadBytes(bytes);
}

std::vector<Device> HostState::visibleDevices() const
{
    return m_devices.visible();
}

std::optional<PendingRequest> HostState::pendingRequest() const
{
    if (!m_pairing->pendingDevice())
        return std::nullopt;
    const SignalingClientId client = m_pairing->pendingClient();
    // Set only when the registry already holds a decision about this device. A phone stored as
    // trusted that asks again gives trusted; one stored as pending, or not stored, gives nothing.
    std::optional<TrustLevel> held;
    if (const Device *stored = m_devices.find(m_pairing->pendingDevice()->id);
        stored && stored->trustLevel != TrustLevel::pending)
        held = stored->trustLevel;
    return PendingRequest{.serial = m_pairing->pendingRequest(),
                          .device = *m_pairing->pendingDevice(),
                          .address = m_link->peerAddress(client),
                          .heldTrust = held,
                          .encrypted = m_link->isSecure(client)};
}

// Null for an empty id as well as for one the registry does not know. Look the device up again
// after a co_await, since the records can be replaced meanwhile.
const Device *HostState::deviceById(const std::optional<std::string> &id) const
{
    return id ? m_devices.find(*id) : nullptr;
}

// --- Hosting and trust ---------------------------------------------------------------------

QCoro::Task<void> HostState::startHosting()
{
    // A second call must stop here: connecting the signals again would handle each message twice.
    if (m_link->isStarted())
        co_return;
    // The port is settled only by this start, as a taken one is replaced by the system's pick, so
    // the pairing starts and its URL is logged afterwards. If it throws, none of the steps below
    // run.
    m_link->start();
    m_pairing->start();
    logLine("Host", "Signaling server started on " + m_pairing->session().payload.signalingUrl());
    connect(m_link.get(), &PhoneLink::dataReceived, this, &HostState::handleDataMessage);
    connect(m_link.get(), &PhoneLink::dataChannelOpened, this, [this] { pushProfileToMobile("connected"); });
    notify();
}

QCoro::Task<void> HostState::approvePendingRequest(std::uint64_t serial)
{
    co_await m_pairing->approvePendingRequest(serial);
}

void HostState::rejectPendingRequest(std::uint64_t serial)
{
    m_pairing->rejectPendingRequest(serial);
}

void HostState::tellPhoneHostClosing()
{
    m_pairing->tellCurrentClientHostClosing();
}

QCoro::Task<void> HostState::revokeDevice(std::string deviceId)
{
    co_await m_pairing->revokeDevice(std::move(deviceId));
}

QCoro::Task<void> HostState::removeDevice(std::string deviceId)
{
    // Only one never trusted here and not asking now: a revoked record is what keeps refusing
    // its phone.
    const Device *device = m_devices.find(deviceId);
    // An unknown id, a trusted or revoked device and one now asking all return without an error or
    // a notification.
    if (!device || device->trustLevel != TrustLevel::pending || device->presence == DevicePresence::waitingApproval)
        co_return;
    co_await m_pairing->removeDevice(std::move(deviceId));
}

// --- Loading ---------------------------------------------------------------------------------

QCoro::Task<void> HostState::initPersistence(HostDatabase &database)
{
    // Kept in a member because the saver holds a plain pointer to it for later saves.
    m_databaseStore = std::make_unique<DatabaseWorkspaceStore>(database);
    co_await initPersistence(*m_databaseStore);
}

QCoro::Task<void> HostState::initPersistence(WorkspaceStore &store)
{
    // Set before the loads, so the saver has its store even when a load throws; the seed records
    // then stay in place.
    m_saver->setStore(&store);
    std::vector<Device> storedDevices = co_await store.loadDevices();
    std::vector<Profile> storedProfiles = co_await store.loadProfiles();
    // Must follow loadDevices, since the store reports the rows its last load could not read.
    m_pairing->addUnreadableDeviceIds(store.unreadableDeviceIds());
    // Gets the lists as the store holds them, before de-duplication and before the profiles are
    // moved away. Seed records kept because of an empty list are not remembered: with no stored
    // profiles and two in the seed, the next pass writes both.
    m_saver->remember(storedDevices, storedProfiles);
    // Each list is judged alone: three stored devices and no stored profiles give the stored
    // devices with the seed's profiles.
    if (!storedDevices.empty())
        m_devices.replaceAll(DeviceRegistry::dedupe(storedDevices));
    if (!storedProfiles.empty())
        m_profileStore.replaceAll(std::move(storedProfiles));
    notify();
}

// --- Saving ----------------------------------------------------------------------------------

const std::string &HostState::lastSaveError() const
{
    return m_saver->lastError();
}

const std::optional<StoreProblem> &HostState::saveProblem() const
{
    return m_saver->lastProblem();
}

std::string HostState::unsavedChanges() const
{
    return m_saver->unsavedSummary();
}

QCoro::Task<void> HostState::persistState()
{
    // Must come before save(), so that the pass it asks for includes unchanged records.
    m_saver->markEverything();
    co_await m_saver->save();
}

// Returns the failure as a value, so the operation can still finish its other steps before
// finishChange() throws it.
QCoro::Task<HostState::SaveOutcome> HostState::saveChanges()
{
    const WorkspaceSaver::Outcome saved = co_await m_saver->trySave(); // a failure is logged by the saver
    co_return SaveOutcome{.failure = saved.failure};
}

// Notifies first because the rethrow leaves the function, and the change stands in memory even
// when its save failed.
void HostState::finishChange(const SaveOutcome &saved)
{
    notify();
    if (saved.failure)
        std::rethrow_exception(saved.failure);
}

QCoro::Task<std::string> HostState::executeActionById(std::string actionId, std::optional<std::string> profileId,
                                                      DeviceId deviceId, Json runtimePayload)
{
    // A failure thrown by the engine passes through this await to whoever awaits the action.
    co_return co_await m_engine->executeActionById(std::move(actionId), std::move(profileId), std::move(deviceId),
                                                   std::move(runtimePayload));
}

std::optional<Json> HostState::timerRuntimePayloadForAction(const ActionDefinition &action,
                                                            const Profile &profile) const
{
    return m_engine->timerActions().timerRuntimePayloadForAction(action, profile);
}

} // namespace bruneld
