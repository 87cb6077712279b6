/*
 * Decides what the phone's home screen does and says as the session changes. HomeStatusTracker
 * compares each status with the one before and answers with one-time steps for the tab and the
 * approval dialog, so it has to see the statuses in order. The other functions keep no state: they
 * turn a reason, a failure kind or a label into the text to show, or tell where it belongs.
 */
#include "features/mobile/view_models/home_frame_model.h"

namespace bruneld {

// Steps are reported on a change, not for as long as a status lasts, so the caller must act on
// each result. On the Pair tab, the run waitingApproval, waitingApproval, connected gives open,
// nothing, then close together with selectController.
HomeFrameSteps HomeStatusTracker::observe(const std::string &status, int tabIndex)
{
    HomeFrameSteps steps;
    // A connection that completes on the Settings tab keeps that tab.
    steps.selectController = status == "connected" && m_lastStatus != "connected" && tabIndex == kPairTab;
    // The flag pairs each opening with one closing: a repeated waitingApproval does not open a
    // second dialog, and any other status, a failure included, closes the one that is open.
    if (status == "waitingApproval" && !m_approvalDialogShown) {
        m_approvalDialogShown = true;
        steps.openApprovalDialog = true;
    } else if (status != "waitingApproval" && m_approvalDialogShown) {
        m_approvalDialogShown = false;
        steps.closeApprovalDialog = true;
    }
    // Stored last, because selectController above needs the previous status to tell a new
    // connection from one that was already there.
    m_lastStatus = status;
    return steps;
}

bool isFullScreenFrame(int tabIndex, bool controllerFullscreenSetting)
{
    // Both are needed: with the setting on, the other tabs still keep their navigation bar.
    return tabIndex == kControllerTab && controllerFullscreenSetting;
}

QString sessionEndText(const SessionEndNotice &notice, const AppStrings &strings)
{
    const QString host = QString::fromStdString(notice.hostName);
    // Stands in for an empty host name, so the sentences that name the host stay whole.
    const QString named = host.isEmpty() ? strings.t(QStringLiteral("the host"), QStringLiteral("ホスト")) : host;
    switch (notice.reason) {
    case SessionEndNotice::Reason::lost:
        return strings.t(QStringLiteral("Connection to the host was lost"),
                         QStringLiteral("ホストとの接続が切れました"));
    case SessionEndNotice::Reason::revoked:
        return strings.t(QStringLiteral("This phone was revoked on the host"),
                         QStringLiteral("この端末はホストで取り消されました"));
    case SessionEndNotice::Reason::replaced:
        return strings.t(QStringLiteral("Another phone is now connected to the host"),
                         QStringLiteral("別の端末がホストに接続しました"));
    case SessionEndNotice::Reason::hostClosing:
        return strings.t(QStringLiteral("The host was closed"), QStringLiteral("ホストが終了しました"));
    case SessionEndNotice::Reason::hostEnded:
        return strings.t(QStringLiteral("The host ended the session"),
                         QStringLiteral("ホストがセッションを終了しました"));
    case SessionEndNotice::Reason::unreachable:
        // The name is joined to the pieces instead of filled in with arg, so a host name that
        // contains %1 is shown as it is. The Japanese sentence begins with the name, which is why
        // the pieces are split differently.
        return strings.t(
            QStringLiteral("Could not reach ") + named
                + QStringLiteral(". Check that it is running and on the same network as this phone. Scan its code "
                                 "again only if it moved to another address."),
            named
                + QStringLiteral(
                    "に接続できませんでした。ホストが起動していて、この端末と同じネットワークにあるか確認し"
                    "てください。別のアドレスに移った場合だけ、コードをもう一度読み取ってください。"));
    case SessionEndNotice::Reason::noPairingKey:
        return strings.t(QStringLiteral("This phone has no pairing key for ") + named
                             + QStringLiteral(". Scan its code again."),
                         QStringLiteral("この端末には") + named
                             + QStringLiteral("のペアリングキーがありません。コードをもう一度読み取ってください。"));
    // Shares its wording with credentialStoreLockedText, so a change there also changes this
    // notice.
    case SessionEndNotice::Reason::credentialStoreLocked:
        return credentialStoreLockedText(strings);
    case SessionEndNotice::Reason::certificateChanged:
        return strings.t(
            QStringLiteral("The host's certificate has changed, so this phone did not connect. Scan the host's pairing "
                           "code again."),
            QStringLiteral("ホストの証明書が変わったため、接続しませんでした。ホストのペアリングコードをもう一度読み取"
                           "ってください。"));
    // Leaves the switch for the text below it, which also serves a value that matches no case. As
    // there is no default label, the compiler can report a new reason without a text.
    case SessionEndNotice::Reason::gaveUp:
        break;
    }
    return strings.t(
        QStringLiteral("The host did not complete the pairing in time. Scan the code again."),
        QStringLiteral("ホストとのペアリングが時間内に完了しませんでした。コードをもう一度読み取ってください。"));
}

QString credentialStoreLockedText(const AppStrings &strings)
{
    return strings.t(
        QStringLiteral("Reconnect cannot work: the keyring is locked or missing, so this phone's pairing key "
                       "cannot be read. Unlock the keyring and tap Reconnect, or scan the host's code again."),
        QStringLiteral(
            "キーリングがロックされているか見つからないため、ペアリングキーを読み取れず再接続できません。"
            "キーリングのロックを解除して再接続をタップするか、ホストのコードをもう一度読み取ってください。"));
}

bool isPairTabNotice(SessionEndNotice::Reason reason)
{
    switch (reason) {
    case SessionEndNotice::Reason::gaveUp:
    case SessionEndNotice::Reason::certificateChanged:
    case SessionEndNotice::Reason::unreachable:
    case SessionEndNotice::Reason::noPairingKey:
    case SessionEndNotice::Reason::credentialStoreLocked:
        return true;
    // Covers lost, revoked, replaced, hostClosing and hostEnded. A reason added later also lands
    // here without a compiler warning, so decide its place by hand.
    default:
        return false;
    }
}

QString settingsNotSavedText(const AppStrings &strings)
{
    return strings.t(QStringLiteral("Could not save the settings"), QStringLiteral("設定を保存できませんでした"));
}

QString storageFailureText(StorageFailureNotice::Kind kind, const AppStrings &strings)
{
    switch (kind) {
    case StorageFailureNotice::Kind::hostConnection:
        return strings.t(QStringLiteral("Could not store the host connection: after a restart this phone will not "
                                        "offer to reconnect. Check that its data folder can be written."),
                         QStringLiteral("ホストへの接続情報を保存できませんでした。再起動後は再接続できません。"
                                        "データフォルダーに書き込めるか確認してください。"));
    case StorageFailureNotice::Kind::dataFolder:
        return strings.t(QStringLiteral("This phone's data folder cannot be written: its settings, the host and the "
                                        "profiles cannot be saved in this run."),
                         QStringLiteral("この端末のデータフォルダーに書き込めません。今回は設定、ホスト、"
                                        "プロファイルを保存できません。"));
    // Uses the text after the switch, which is also the answer for a value that matches no case.
    case StorageFailureNotice::Kind::profileCache:
        break;
    }
    return strings.t(
        QStringLiteral("Could not save the profiles on this phone: after a restart the deck stays empty "
                       "until the host sends them. Check that its data folder can be written."),
        QStringLiteral(
            "プロファイルをこの端末に保存できませんでした。再起動後はホストから届くまでデッキが空になります。"
            "データフォルダーに書き込めるか確認してください。"));
}

QString timerFinishedText(const std::string &label, const AppStrings &strings)
{
    // The label is read as UTF-8 by its stored length, not up to a terminating zero.
    QString shown = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    // Trimming serves the test only: a label of three spaces becomes "Timer", while " Tea " keeps
    // its spaces.
    if (shown.trimmed().isEmpty())
        shown = strings.t(QStringLiteral("Timer"), QStringLiteral("タイマー"));
    return strings.t(QStringLiteral("Timer finished: "), QStringLiteral("タイマー終了: ")) + shown;
}

} // namespace bruneld
