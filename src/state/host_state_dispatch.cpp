// Messages of the current client on the data channel.

#include "state/host_state.h"

#include "shared/log.h"
#include "shared/timer_source.h"
#include "state/engine/action_engine.h"
#include "state/host/host_trackpad.h"

#include <exception>

namespace bruneld {

namespace {

constexpr const char *kTag = "Host";

} // namespace

void HostState::handleDataMessage(const DataChannelMessage &message)
{
    // A session being closed may still deliver; a phone that was dropped controls nothing.
    if (!m_currentDeviceId) {
        logLine(kTag, "No current client → dropped " + logForm(message.type));
        return;
    }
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
        case DataMessageType::syncSettings:
            handleSyncSettings(message);
            break;
        case DataMessageType::executeAction:
            m_engine->executeAction(message.data);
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

} // namespace bruneld
