/*
 * Decides what the pairing screen shows and what a scanned frame leads to. pairView picks one row
 * from the connection status and turns to the camera's state when neither a status nor the busy
 * flag claims the block; the error line, buttons and recent-host text then follow from the same
 * input. ScanHold compares a frame's first code with the one it holds, and judgeScan parses that
 * code and checks its expiry. ScanHold is the one part that keeps state between frames.
 */
#include "features/mobile/view_models/pair_view_model.h"

#include "app/app_theme.h"
#include "features/mobile/view_models/home_frame_model.h"

namespace bruneld {

namespace {

QString fromUtf8(const std::string &text)
{
    // Converts by length, so bytes after an embedded NUL are kept.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<StatusPanelView> cameraPanel(const PairViewInput &input, const AppStrings &s)
{
    switch (input.camera) {
    case CameraState::live:
        return std::nullopt;
    case CameraState::noCamera:
        return StatusPanelView{.icon = QStringLiteral("no_photography"),
                               .iconColor = 0xFFFFFFFF,
                               .title =
                                   s.t(QStringLiteral("No camera found"), QStringLiteral("カメラが見つかりません")),
                               .line = s.t(QStringLiteral("This device cannot scan a pairing code."),
                                           QStringLiteral("この端末ではペアリングコードを読み取れません。"))};
    case CameraState::failed:
        return StatusPanelView{.icon = QStringLiteral("videocam_off"),
                               .iconColor = kRejectRed,
                               .title =
                                   s.t(QStringLiteral("Camera unavailable"), QStringLiteral("カメラを使用できません")),
                               .line = input.cameraFailure};
    // A stopped camera shares the panel of a starting one: pairView sets wantsCamera in the same
    // branch that shows this panel, so the camera is expected to run soon.
    case CameraState::stopped:
    case CameraState::starting:
        break;
    }
    return StatusPanelView{.iconColor = 0xFFFFFFFF,
                           .spinner = true,
                           .title = s.t(QStringLiteral("Starting camera…"), QStringLiteral("カメラを起動中…"))};
}

} // namespace

QString expiredCodeText(const AppStrings &strings)
{
    return strings.t(QStringLiteral("QR code has expired. Ask the host to generate a new one."),
                     QStringLiteral("QR コードの有効期限が切れています。ホストで新しいコードを生成してください。"));
}

QString staleCodeText(const AppStrings &strings)
{
    return strings.t(
        QStringLiteral("This code is out of date. Scan the code the host shows now."),
        QStringLiteral("このコードは古くなっています。ホストに今表示されているコードを読み取ってください。"));
}

QString pairErrorText(const PairError &error, const AppStrings &strings)
{
    switch (error.kind) {
    case PairError::Kind::expiredCode:
        return expiredCodeText(strings);
    case PairError::Kind::sessionEnd:
        break;
    }
    return sessionEndText(error.notice, strings);
}

PairViewContent pairView(const PairViewInput &input, const AppStrings &s)
{
    const std::string &status = input.status;
    // Busy does not outrank a settled status. The branches below test "connected", "rejected" and
    // "waitingApproval" first, so the flag leads to the connecting row just when none of these
    // applies.
    const bool showBusy = status == "connecting" || status == "waitingApproval" || input.busy;
    const QString host = fromUtf8(input.hostName);
    PairViewContent view;
    if (status == "connected") {
        view.row = CameraBlockRow::connected;
        view.panel = StatusPanelView{
            .icon = QStringLiteral("check_circle"),
            .iconColor = AppColors::green,
            .title = s.t(QStringLiteral("Connected"), QStringLiteral("接続済み")),
            .line = s.t(QStringLiteral("Paired with ") + host, host + QStringLiteral(" と接続しました")),
            .scanAgain = true};
    } else if (status == "rejected") {
        view.row = CameraBlockRow::rejected;
        // Both kinds of refusal keep the rejected row and its Try again button; the panel alone
        // tells a stale code from a declined request.
        if (input.rejection == PairRejection::staleCode)
            view.panel = StatusPanelView{
                .icon = QStringLiteral("qr_code_2"),
                .iconColor = kAmber,
                .title = s.t(QStringLiteral("Code out of date"), QStringLiteral("コードが古くなっています")),
                .line = staleCodeText(s)};
        else
            view.panel = StatusPanelView{
                .icon = QStringLiteral("do_not_disturb_on"),
                .iconColor = kRejectRed,
                .title = s.t(QStringLiteral("Pairing rejected"), QStringLiteral("ペアリングが拒否されました")),
                .line = s.t(QStringLiteral("The host declined the connection request."),
                            QStringLiteral("ホストが接続要求を拒否しました。"))};
    } else if (status == "waitingApproval") {
        view.row = CameraBlockRow::waitingApproval;
        view.panel =
            StatusPanelView{.iconColor = kAmber,
                            .spinner = true,
                            .title = s.t(QStringLiteral("Waiting for approval…"), QStringLiteral("承認待ちです…")),
                            .line = s.t(QStringLiteral("Ask the host to approve \"") + host + QStringLiteral("\""),
                                        QStringLiteral("ホストで「") + host + QStringLiteral("」を承認してください"))};
    } else if (showBusy) {
        view.row = CameraBlockRow::connecting;
        view.panel = StatusPanelView{.iconColor = 0xFFFFFFFF,
                                     .spinner = true,
                                     .title = s.t(QStringLiteral("Connecting…"), QStringLiteral("接続中…"))};
    } else {
        view.row = CameraBlockRow::camera;
        // Set even when cameraPanel returns a panel, since the camera has to be wanted before it
        // can go live and the panel can give way to the picture.
        view.wantsCamera = true;
        view.panel = cameraPanel(input, s);
    }
    // A new attempt under way says nothing of how the last one ended.
    if (input.error && !showBusy && status != "connected")
        view.errorText = pairErrorText(*input.error, s);
    view.showTryAgain = status == "rejected";
    // The busy flag may still be set when the status is already "connected" or "rejected"; without
    // these two tests a finished attempt would offer Cancel.
    view.showCancel = showBusy && status != "connected" && status != "rejected";

    const bool hasRecent = !input.recentHostName.empty();
    view.recentHostName =
        hasRecent ? fromUtf8(input.recentHostName)
                  : s.t(QStringLiteral("No host paired yet"), QStringLiteral("まだホストがペアリングされていません"));
    view.recentHostLine = hasRecent ? s.t(QStringLiteral("Seen from this phone during the last trusted session."),
                                          QStringLiteral("この端末で最後に信頼されたセッションのホストです。"))
                                    : s.t(QStringLiteral("Scan a QR code from a desktop host to get started."),
                                          QStringLiteral("デスクトップホストの QR コードを読み取って開始します。"));
    // Reconnect would only fail: the tab says why and what to do instead, once.
    const bool toldInErrorLine = view.errorText && input.error->kind == PairError::Kind::sessionEnd
                                 && input.error->notice.reason == SessionEndNotice::Reason::credentialStoreLocked;
    // Reading input.error above relies on errorText being filled just when an error is present.
    // During a busy attempt errorText is empty, so the locked-store text appears here even if the
    // last error was about the same thing.
    if (hasRecent && input.pairingKeyUnreadable && !toldInErrorLine)
        view.recentHostLine = credentialStoreLockedText(s);
    // A rejected attempt with a known recent host offers Reconnect as well as Try again.
    view.showReconnect = hasRecent && status != "connected" && !showBusy;
    return view;
}

bool ScanHold::admits(const std::vector<std::string> &codes)
{
    // With "A" held, a frame of "A" and "B" is refused, but "B" and "A" is admitted and ends the
    // hold, so a later "A" passes. A frame without codes ends it too.
    if (m_held && !codes.empty() && codes.front() == *m_held)
        return false;
    m_held.reset();
    return true;
}

ScanOutcome judgeScan(const std::vector<std::string> &codes, TimePoint now)
{
    if (codes.empty() || codes.front().empty())
        return {};
    // Text that is no pairing payload is ignored without an error, so an unrelated QR code in view
    // changes nothing.
    std::optional<PairingPayload> payload = PairingPayload::tryParse(codes.front());
    if (!payload)
        return {};
    // A code is still accepted at the exact instant it expires; expiry begins just after it.
    if (payload->expiresAt < now)
        return {.kind = ScanOutcome::Kind::expired};
    // The payload is handed over with the connect result alone; ignored and expired outcomes leave
    // it empty.
    return {.kind = ScanOutcome::Kind::connect, .payload = std::move(payload)};
}

} // namespace bruneld
