// Messages of the current client on the data channel.

#include "state/host_state.h"

#include "shared/log.h"
#include "shared/timer_source.h"

#include <algorithm>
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
        case DataMessageType::trackpadEvent:
            dropUnhandled(message);
            break;
        case DataMessageType::heartbeat:
            sendData(DataMessageType::heartbeat, Json::object());
            break;
        case DataMessageType::clipboardTransfer:
            m_transfers->handleClipboardTransfer(message.data);
            break;
        case DataMessageType::imageTransfer:
        case DataMessageType::mediaTransfer:
            m_transfers->handleMediaTransfer(message.data);
            break;
        case DataMessageType::transferStart:
            m_transfers->handleTransferStart(message.data);
            break;
        case DataMessageType::transferChunk:
            m_transfers->handleTransferChunk(message.data);
            break;
        case DataMessageType::transferComplete:
            m_transfers->handleTransferComplete(message.data);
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
    Json profiles = Json::array();
    for (const Profile &profile : m_profiles)
        profiles.push_back(profile.toJson());
    Json activeProfileId = nullptr;
    if (!m_profiles.empty()) {
        const auto primary = std::find_if(m_profiles.begin(), m_profiles.end(),
                                          [](const Profile &profile) { return profile.isPrimary; });
        activeProfileId = primary != m_profiles.end() ? primary->id : m_profiles.front().id;
    }
    Json body = Json::object();
    body["profiles"] = std::move(profiles);
    body["activeProfileId"] = std::move(activeProfileId);
    body["revision"] = m_syncRevision.revision;
    body["reason"] = std::string(reason);
    body["syncedAt"] = toEpochMs(m_timers.now());
    if (sendData(DataMessageType::profileSync, std::move(body)))
        logLine(kTag, "Pushed " + std::to_string(m_profiles.size()) + " profile(s) to mobile for "
                          + m_currentDeviceId.value_or("default"));
}

} // namespace bruneld
