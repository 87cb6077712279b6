#include "features/mobile/view_models/controller_notice.h"

namespace bruneld {

ControllerNotice controllerNotice(const ControllerNoticeInput &input)
{
    const bool offline = input.status == "disconnected" || input.status == "rejected";
    ControllerNotice notice;
    // A phone that never paired has no deck to be offline from: it is shown the way to one.
    notice.pairHint = offline && !input.hasRecentHost && !input.hasTiles;
    notice.offlineStrip = offline && !notice.pairHint;
    notice.reconnect = notice.offlineStrip && input.hasRecentHost;
    return notice;
}

QString notConnectedText(const AppStrings &strings)
{
    return strings.t(QStringLiteral("Not connected"), QStringLiteral("未接続"));
}

QString pairHintText(const AppStrings &strings)
{
    return strings.t(QStringLiteral("Pair a host to see its deck"),
                     QStringLiteral("ホストをペアリングするとデッキが表示されます"));
}

QString openPairTabText(const AppStrings &strings)
{
    return strings.t(QStringLiteral("Go to Pair"), QStringLiteral("ペアリングへ"));
}

} // namespace bruneld
