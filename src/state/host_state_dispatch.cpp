// Messages of the current client on the data channel.

#include "state/host_state.h"

#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/engine/action_engine.h"
#include "state/host/host_trackpad.h"
#include "state/host/phone_link.h"
#include "state/log_tags.h"

#include <exception>

namespace bruneld {

// Routes each message from the phone by its type: a profile request is answered with a push,
// settings, actions and trackpad events go to their handlers, and a heartbeat is echoed with an
// empty body. The clipboard, image, media and transfer types share one handler, which gets the
// whole message because it still has to tell them apart. Replies leave through sendData.
void HostState::handleDataMessage(const DataChannelMessage &message)
{
    // Only the current client's messages arrive here (the phone link drops the rest).
    try {
        // There is no default label, so a value outside these cases matches nothing and is dropped
        // without a log line.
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
        // The exception must end here: this method runs as a slot of the link's dataReceived
        // signal, and Qt does not support exceptions thrown through signal delivery.
        logLine(kHostTag, "Error handling " + logForm(message.type) + ": " + error.what());
    }
}

// The result is the link's own; the heartbeat reply and sendToCurrentClient ignore it, so a failed
// send goes unnoticed there.
bool HostState::sendData(DataMessageType type, Json body)
{
    return m_link->sendData(type, std::move(body));
}

} // namespace bruneld
