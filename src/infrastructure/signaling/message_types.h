#pragma once

// The two families of message types; their value names are the wire form.

#include "domain/enum_names.h"

#include <array>
#include <string_view>

namespace bruneld {

// Messages on the signaling WebSocket.
enum class SignalingType {
    pairRequest,
    pairAccepted,
    pairRejected,
    sdpOffer,
    sdpAnswer,
    iceCandidate,
    disconnect,
};

// Why the host ends a phone's session: the "reason" of its disconnect. Readers that do not know
// a reason treat the disconnect as one without any.
enum class DisconnectReason {
    revoked,
    replaced,
    hostClosing,
};

// Why the host refuses a pair request: the "reason" of its pairRejected, when it is one of these.
// Other reasons are free text for the log; readers treat them, and a missing one, as a refusal.
enum class PairRejectReason {
    staleCode, // the request's code is not the one the host shows now
};

// Messages on the "commands" data channel.
enum class DataMessageType {
    profileSync,
    requestProfileSync,
    executeAction,
    actionResult,
    timerSync,
    heartbeat,
    clipboardTransfer,
    imageTransfer,
    mediaTransfer,
    transferStart,
    transferChunk,
    transferComplete,
    transferStatus,
    syncSettings,
    trackpadEvent,
};

template <>
struct EnumTraits<SignalingType>
{
    static constexpr std::string_view typeName = "SignalingType";
    static constexpr std::array names = {
        std::string_view("pairRequest"), std::string_view("pairAccepted"), std::string_view("pairRejected"),
        std::string_view("sdpOffer"),    std::string_view("sdpAnswer"),    std::string_view("iceCandidate"),
        std::string_view("disconnect"),
    };
};

template <>
struct EnumTraits<DisconnectReason>
{
    static constexpr std::string_view typeName = "DisconnectReason";
    static constexpr std::array names = {
        std::string_view("revoked"),
        std::string_view("replaced"),
        std::string_view("hostClosing"),
    };
};

template <>
struct EnumTraits<PairRejectReason>
{
    static constexpr std::string_view typeName = "PairRejectReason";
    static constexpr std::array names = {
        std::string_view("staleCode"),
    };
};

template <>
struct EnumTraits<DataMessageType>
{
    static constexpr std::string_view typeName = "DataMessageType";
    static constexpr std::array names = {
        std::string_view("profileSync"),       std::string_view("requestProfileSync"),
        std::string_view("executeAction"),     std::string_view("actionResult"),
        std::string_view("timerSync"),         std::string_view("heartbeat"),
        std::string_view("clipboardTransfer"), std::string_view("imageTransfer"),
        std::string_view("mediaTransfer"),     std::string_view("transferStart"),
        std::string_view("transferChunk"),     std::string_view("transferComplete"),
        std::string_view("transferStatus"),    std::string_view("syncSettings"),
        std::string_view("trackpadEvent"),
    };
};

} // namespace bruneld
