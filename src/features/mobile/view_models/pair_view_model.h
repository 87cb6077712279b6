#pragma once

// What the Pair tab shows, from the connection status, its own flags and the camera's state,
// and what a scanned frame means. Pure functions without widgets.

#include "app/app_strings.h"
#include "domain/epoch_time.h"
#include "domain/pairing_payload.h"
#include "platform/phone/camera_frame_source.h"
#include "state/mobile/mobile_session.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// The first matching row of the camera block.
enum class CameraBlockRow { connected, rejected, waitingApproval, connecting, camera };

// A dark panel in place of the camera picture.
struct StatusPanelView
{
    QString icon{};     // a Material icon ligature, empty with a spinner
    QRgb iconColor = 0; // of the icon or the spinner
    bool spinner = false;
    QString title{};
    QString line{};
    bool scanAgain = false; // the "Scan QR again" button

    bool operator==(const StatusPanelView &) const = default;
};

// What the error line tells; its text is made when shown, in the language of that moment.
struct PairError
{
    enum class Kind { sessionEnd, expiredCode };
    Kind kind = Kind::sessionEnd;
    SessionEndNotice notice{}; // with sessionEnd

    bool operator==(const PairError &) const = default;
};

struct PairViewInput
{
    std::string status{}; // ConnectionStatus value name
    PairRejection rejection = PairRejection::declined;
    bool busy = false;
    std::optional<PairError> error{};
    std::string hostName{};            // of the session
    std::string recentHostName{};      // the session's host, else the stored one
    bool pairingKeyUnreadable = false; // the credential store did not give the pairing token
    CameraState camera = CameraState::stopped;
    QString cameraFailure{};
};

struct PairViewContent
{
    CameraBlockRow row = CameraBlockRow::camera;
    // Empty when the live picture with the reticle fills the block.
    std::optional<StatusPanelView> panel{};
    // The camera should run: the block's row is the camera's.
    bool wantsCamera = false;
    std::optional<QString> errorText{};
    bool showTryAgain = false;
    bool showCancel = false;
    QString recentHostName{};
    QString recentHostLine{};
    bool showReconnect = false;

    bool operator==(const PairViewContent &) const = default;
};

inline constexpr QRgb kAmber = 0xFFF2A93B;
inline constexpr QRgb kRejectRed = 0xFFD75A44;

PairViewContent pairView(const PairViewInput &input, const AppStrings &strings);

QString expiredCodeText(const AppStrings &strings);
// The host refused the code as not the one it shows now.
QString staleCodeText(const AppStrings &strings);
QString pairErrorText(const PairError &error, const AppStrings &strings);

// What one decoded frame asks for: only its first code counts.
struct ScanOutcome
{
    enum class Kind { ignore, expired, connect };
    Kind kind = Kind::ignore;
    std::optional<PairingPayload> payload{};
};
ScanOutcome judgeScan(const std::vector<std::string> &codes, TimePoint now);

// The code that started the last attempt: while the camera still sees it, an attempt that ended
// (a watchdog, Cancel) does not start again from it. It counts again once a frame without it
// has been read.
class ScanHold
{
public:
    void hold(std::string code) { m_held = std::move(code); }
    // False for a frame whose first code is the held one; any other frame ends the hold.
    bool admits(const std::vector<std::string> &codes);

private:
    std::optional<std::string> m_held;
};

} // namespace bruneld
