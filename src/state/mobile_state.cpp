#include "state/mobile_state.h"

#include "infrastructure/persistence/mobile_storage.h"
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/webrtc/rtc_session.h"
#include "shared/media/material_icons.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"

#include <algorithm>

namespace bruneld {

namespace {

constexpr char kTag[] = "Mobile";

ProfilePtr share(std::optional<Profile> profile)
{
    return profile ? std::make_shared<const Profile>(std::move(*profile)) : nullptr;
}

ActionButtonPreview toActionPreview(const ActionDefinition &action, const Json *runtime)
{
    return ActionButtonPreview{
        .id = action.id,
        .label = action.label,
        .icon = materialIconForCodePoint(static_cast<std::uint32_t>(action.iconCodePoint)).codePoint,
        .color = static_cast<std::uint32_t>(action.accentValue),
        .kind = std::string(name(action.kind)),
        .disabled = !action.isEnabled,
        .payload = mergeTimerRuntimePayload(action.payload, runtime),
        .imagePath = action.imagePath,
        .rivePath = action.rivePath,
        .hapticPattern = action.hapticPattern,
        .onDoubleTapActionId = action.onDoubleTapActionId,
        .onLongPressActionId = action.onLongPressActionId,
        .onSwipeUpActionId = action.onSwipeUpActionId,
        .onSwipeDownActionId = action.onSwipeDownActionId,
        .onSwipeLeftActionId = action.onSwipeLeftActionId,
        .onSwipeRightActionId = action.onSwipeRightActionId,
    };
}

} // namespace

MobileState::MobileState(std::optional<Profile> activeProfile, std::optional<HostIdentity> hostIdentity,
                         std::vector<Profile> profiles, SyncRevision revision, TimerSource &timers, Options options,
                         QObject *parent)
    : QObject(parent)
    , m_timers(timers)
    , m_options(std::move(options))
    , m_hostIdentity(std::move(hostIdentity))
    , m_activeProfile(share(std::move(activeProfile)))
    , m_syncRevision(revision)
    , m_deviceId("mob-" + std::to_string(toEpochMs(timers.now())))
{
    m_profiles.reserve(profiles.size());
    for (Profile &profile : profiles) {
        // The active profile is usually one of the list: both share one value then.
        if (m_activeProfile && *m_activeProfile == profile) {
            m_profiles.push_back(m_activeProfile);
            continue;
        }
        m_profiles.push_back(std::make_shared<const Profile>(std::move(profile)));
    }
    if (!m_options.makeSignalingClient)
        m_options.makeSignalingClient = [] { return std::make_unique<SignalingClient>(); };
    if (!m_options.makeRtcSession)
        m_options.makeRtcSession = [] { return std::make_unique<RtcSession>(RtcSession::productionOptions()); };
}

MobileState::~MobileState()
{
    QObject::disconnect(m_signalingSubscription);
    QObject::disconnect(m_signalingLost);
    QObject::disconnect(m_dataSubscription);
    m_connectTimeout.reset();
    // No callback of ours runs now: both can go at once.
    delete m_rtcSession.release();
    delete m_signalingClient.release();
}

void MobileState::notify()
{
    Q_EMIT changed();
}

void MobileState::setStatus(ConnectionStatus status)
{
    m_status = status;
}

std::optional<HostIdentity> MobileState::recentHost() const
{
    if (m_hostIdentity)
        return m_hostIdentity;
    return m_storage ? m_storage->loadLastHost() : std::nullopt;
}

bool MobileState::isDataChannelOpen() const
{
    return m_rtcSession && m_rtcSession->isOpen();
}

void MobileState::restoreProfiles(std::vector<Profile> profiles, const std::optional<std::string> &activeProfileId)
{
    std::vector<ProfilePtr> restored;
    restored.reserve(profiles.size());
    for (Profile &profile : profiles)
        restored.push_back(std::make_shared<const Profile>(std::move(profile)));
    m_profiles = std::move(restored);
    m_activeProfile = m_profiles.empty() ? nullptr : resolveActiveProfile(activeProfileId.value_or(""), m_profiles);
    notify();
}

bool MobileState::sendData(DataMessageType type, Json body)
{
    if (!m_rtcSession)
        return false;
    return m_rtcSession->send(DataChannelMessage{.type = type, .data = std::move(body)});
}

void MobileState::executeAction(const std::string &actionId, Json runtimePayload)
{
    if (!m_rtcSession)
        return;
    Json body{{"actionId", actionId}};
    if (m_activeProfile)
        body["profileId"] = m_activeProfile->id;
    if (runtimePayload.is_object() && !runtimePayload.empty())
        body["runtime"] = std::move(runtimePayload);
    sendData(DataMessageType::executeAction, std::move(body));
}

void MobileState::sendTrackpadEvent(Json event)
{
    if (m_rtcSession)
        sendData(DataMessageType::trackpadEvent, std::move(event));
}

void MobileState::switchProfile(const std::string &profileId)
{
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                    [&](const ProfilePtr &profile) { return profile->id == profileId; });
    if (found == m_profiles.end())
        return;
    m_activeProfile = *found;
    persistProfileBundle();
    notify();
    if (m_rtcSession)
        sendData(DataMessageType::syncSettings, Json{{"activeProfileId", profileId}});
}

void MobileState::requestResync()
{
    if (m_rtcSession)
        sendData(DataMessageType::requestProfileSync, Json::object());
    logLine(kTag, "Requested profile re-sync from host");
}

void MobileState::nextPage(int pageCount)
{
    if (m_activeProfile)
        setCurrentPageNumber(std::min<std::int64_t>(m_activeProfile->currentPageNumber + 1, pageCount - 1));
}

void MobileState::previousPage()
{
    if (m_activeProfile)
        setCurrentPageNumber(std::max<std::int64_t>(m_activeProfile->currentPageNumber - 1, 0));
}

void MobileState::setCurrentPageNumber(std::int64_t page)
{
    if (!m_activeProfile)
        return;
    // One profile is copied; the list keeps sharing the others.
    auto turned = std::make_shared<const Profile>(m_activeProfile->copyWith({.currentPageNumber = page}));
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                    [&](const ProfilePtr &profile) { return profile->id == turned->id; });
    if (found != m_profiles.end())
        *found = turned;
    m_activeProfile = std::move(turned);
    persistProfileBundle();
    notify();
}

ProfilePtr MobileState::resolveActiveProfile(const std::string &wantedId, const std::vector<ProfilePtr> &profiles)
{
    if (profiles.empty())
        throw std::logic_error("Cannot resolve an active profile from an empty list.");
    if (!wantedId.empty()) {
        for (const ProfilePtr &profile : profiles)
            if (profile->id == wantedId)
                return profile;
    }
    return profiles.front();
}

void MobileState::persistProfileBundle()
{
    if (!m_storage)
        return;
    if (m_activeProfile)
        m_storage->cacheProfile(m_activeProfile);
    if (m_profiles.empty()) {
        m_storage->clearProfileBundle();
        return;
    }
    m_storage->saveProfileBundle(
        m_profiles, m_activeProfile ? std::optional<std::string>(m_activeProfile->id) : std::nullopt, m_timers.now());
}

const Json *MobileState::timerRuntime(const std::string &key) const
{
    const auto found = m_timerRuntimes.find(key);
    return found == m_timerRuntimes.end() ? nullptr : &found->second;
}

MobileDashboardSnapshot MobileState::toSnapshot() const
{
    MobileDashboardSnapshot snapshot;
    snapshot.hostName = m_hostIdentity ? m_hostIdentity->name : std::string();
    snapshot.status = std::string(name(m_status));
    if (m_activeProfile) {
        snapshot.gridRows = m_activeProfile->gridRows;
        snapshot.gridColumns = m_activeProfile->gridColumns;
        snapshot.actions.reserve(m_activeProfile->actions.size());
        for (const ActionDefinition &action : m_activeProfile->actions)
            snapshot.actions.push_back(
                toActionPreview(action, timerRuntime(timerProfileActionKey(m_activeProfile->id, action.id))));
    }
    snapshot.profiles.reserve(m_profiles.size());
    for (const ProfilePtr &profile : m_profiles)
        snapshot.profiles.push_back(ProfilePreview{
            .id = profile->id,
            .name = profile->name,
            .actionCount = static_cast<std::int64_t>(profile->actions.size()),
            .updatedAt = profile->updatedAt,
            .isActive = m_activeProfile && profile->id == m_activeProfile->id,
        });
    return snapshot;
}

} // namespace bruneld
