// Messages of the current client on the data channel.

#include "state/host_state.h"

#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/host_trackpad.h"
#include "state/profile_sync_body.h"

#include <exception>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

void dropUnhandled(const DataChannelMessage &message)
{
    logLine(kTag, "No handler for " + logForm(message.type) + " yet → dropped");
}

} // namespace

void HostState::handleDataMessage(const DataChannelMessage &message)
{
    try {
        switch (message.type) {
        case DataMessageType::profileSync:
        case DataMessageType::actionResult:
        case DataMessageType::timerSync:
        case DataMessageType::transferStatus:
            break; // host to phone only
        case DataMessageType::requestProfileSync:
            pushProfileToMobile("requested");
            break;
        case DataMessageType::executeAction:
        case DataMessageType::syncSettings:
            dropUnhandled(message);
            break;
        case DataMessageType::trackpadEvent:
            m_trackpadProcessor->handleEvent(message.data);
            break;
        case DataMessageType::heartbeat:
            sendData(DataMessageType::heartbeat, Json::object());
            break;
        case DataMessageType::clipboardTransfer:
        case DataMessageType::imageTransfer:
        case DataMessageType::mediaTransfer:
        case DataMessageType::transferStart:
        case DataMessageType::transferChunk:
        case DataMessageType::transferComplete:
            m_transfers->handleDataMessage(message);
            break;
        }
    } catch (const std::exception &error) {
        logLine(kTag, "Error handling " + logForm(message.type) + ": " + error.what());
    }
}

bool HostState::sendData(DataMessageType type, Json body)
{
    return m_rtcSession && m_rtcSession->send(DataChannelMessage{.type = type, .data = std::move(body)});
}

void HostState::pushProfileToMobile(std::string_view reason)
{
    // The host's own profiles; per-device sets come with the profile store.
    const TimePoint now = m_timers.now();
    ProfileBundle bundle{.version = 1,
                         .exportedAt = now,
                         .activeProfileId = resolveActiveProfileId(std::nullopt, m_profiles),
                         .profiles = m_profiles};
    const std::size_t count = bundle.profiles.size();
    if (sendData(DataMessageType::profileSync, buildProfileSyncBody(bundle, m_syncRevision.revision, reason, now)))
        logLine(kTag, "Pushed " + std::to_string(count) + " profile(s) to mobile for "
                          + m_currentDeviceId.value_or("default"));
}

} // namespace bruneld
