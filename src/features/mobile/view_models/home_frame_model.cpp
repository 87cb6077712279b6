#include "features/mobile/view_models/home_frame_model.h"

namespace bruneld {

HomeFrameSteps HomeStatusTracker::observe(const std::string &status, int tabIndex)
{
    HomeFrameSteps steps;
    // A connection that completes on the Settings tab keeps that tab.
    steps.selectController = status == "connected" && m_lastStatus != "connected" && tabIndex == kPairTab;
    if (status == "waitingApproval" && !m_approvalDialogShown) {
        m_approvalDialogShown = true;
        steps.openApprovalDialog = true;
    } else if (status != "waitingApproval" && m_approvalDialogShown) {
        m_approvalDialogShown = false;
        steps.closeApprovalDialog = true;
    }
    m_lastStatus = status;
    return steps;
}

bool isFullScreenFrame(int tabIndex, bool controllerFullscreenSetting)
{
    return tabIndex == kControllerTab && controllerFullscreenSetting;
}

QString sessionEndText(SessionEndNotice::Reason reason, const AppStrings &strings)
{
    switch (reason) {
    case SessionEndNotice::Reason::lost:
        return strings.t(QStringLiteral("Connection to the host was lost"),
                         QStringLiteral("ホストとの接続が切れました"));
    case SessionEndNotice::Reason::certificateChanged:
        return strings.t(
            QStringLiteral("The host's certificate has changed, so this phone did not connect. Scan the host's pairing "
                           "code again."),
            QStringLiteral("ホストの証明書が変わったため、接続しませんでした。ホストのペアリングコードをもう一度読み取"
                           "ってください。"));
    case SessionEndNotice::Reason::gaveUp:
        break;
    }
    return strings.t(
        QStringLiteral("The host did not complete the pairing in time. Scan the code again."),
        QStringLiteral("ホストとのペアリングが時間内に完了しませんでした。コードをもう一度読み取ってください。"));
}

QString settingsNotSavedText(const AppStrings &strings)
{
    return strings.t(QStringLiteral("Could not save the settings"), QStringLiteral("設定を保存できませんでした"));
}

QString timerFinishedText(const std::string &label, const AppStrings &strings)
{
    QString shown = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    if (shown.trimmed().isEmpty())
        shown = strings.t(QStringLiteral("Timer"), QStringLiteral("タイマー"));
    return strings.t(QStringLiteral("Timer finished: "), QStringLiteral("タイマー終了: ")) + shown;
}

} // namespace bruneld
