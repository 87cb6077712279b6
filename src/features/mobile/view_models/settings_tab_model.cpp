/*
 * Builds the texts and values of the phone's Settings tab from plain data, in the language
 * AppStrings picks. Most functions depend only on their arguments. The upload texts take a ready
 * prefix from batchPrefix and put it in front. TransferAnnouncements alone keeps state, the last
 * announced step of each transfer, so that frequent progress reports yield few messages.
 */
#include "features/mobile/view_models/settings_tab_model.h"

#include "features/mobile/view_models/mobile_home_view_model.h"
#include "features/mobile/view_models/pair_view_model.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

QString unitText(double amount, const char *unit)
{
    return QString::number(amount, 'f', amount < 10 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(unit);
}

constexpr int queuedStep = -1;
constexpr int savingStep = -3;

} // namespace

// Each unit is 1024 of the one before: 1536 bytes become 1.5 KB. GB is the last unit, so larger
// amounts stay in it, as in 2048 GB.
QString formatBytes(std::int64_t bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double kilobytes = double(bytes) / 1024;
    if (kilobytes < 1024)
        return unitText(kilobytes, "KB");
    const double megabytes = kilobytes / 1024;
    if (megabytes < 1024)
        return unitText(megabytes, "MB");
    return unitText(megabytes / 1024, "GB");
}

ProfileCardView profileCardView(const std::vector<ProfilePreview> &profiles, bool expanded, TimePoint now,
                                const AppStrings &strings)
{
    ProfileCardView view;
    // The first active profile gives the title, while each row below carries its own flag.
    const auto active = std::find_if(profiles.begin(), profiles.end(), [](const auto &p) { return p.isActive; });
    view.title = active != profiles.end()
                     ? QString::fromStdString(active->name)
                     : strings.t(QStringLiteral("No active profile"), QStringLiteral("使用中のプロファイルなし"));
    const QString count = QString::number(profiles.size());
    view.subtitle =
        strings.t(count + QStringLiteral(" profiles synced"), count + QStringLiteral("件のプロファイルを同期済み"));
    view.expanded = expanded;
    view.toggle = expanded ? strings.t(QStringLiteral("Collapse"), QStringLiteral("閉じる"))
                           : strings.t(QStringLiteral("Expand"), QStringLiteral("展開"));
    // Rows are built only for an expanded card, so profileUpdatedLabel and its dependence on now
    // matter only then. The subtitle counts the whole list either way.
    if (expanded)
        for (const ProfilePreview &profile : profiles)
            view.rows.push_back({.id = profile.id,
                                 .name = QString::fromStdString(profile.name),
                                 .updated = profileUpdatedLabel(profile.updatedAt, now),
                                 .active = profile.isActive});
    return view;
}

QString pairedHostTitle(const std::string &hostName, const AppStrings &strings)
{
    return hostName.empty() ? strings.t(QStringLiteral("No host"), QStringLiteral("ホストなし"))
                            : QString::fromStdString(hostName);
}

// Matches the status by exact name. The rejection reason is looked at only under "rejected", and
// the stale code must be tested before the general rejection, which would otherwise hide it.
QString pairedHostStatusText(const std::string &statusName, PairRejection rejection, const AppStrings &strings)
{
    // A direct connection: there is no relay to speak of.
    if (statusName == "connected")
        return strings.t(QStringLiteral("Connected"), QStringLiteral("接続済み"));
    if (statusName == "connecting")
        return strings.t(QStringLiteral("Connecting…"), QStringLiteral("接続中…"));
    if (statusName == "waitingApproval")
        return strings.t(QStringLiteral("Waiting for host approval…"), QStringLiteral("ホストの承認待ち…"));
    // Nobody refused a code out of date: the row says what the Pair tab says.
    if (statusName == "rejected" && rejection == PairRejection::staleCode)
        return staleCodeText(strings);
    if (statusName == "rejected")
        return strings.t(QStringLiteral("Pairing rejected by host"), QStringLiteral("ホストに拒否されました"));
    // A name not matched above, an empty one included, reads as disconnected.
    return strings.t(QStringLiteral("Disconnected"), QStringLiteral("未接続"));
}

// Rounds to the nearest step and holds the result within 0..divisions: on the 0.7..1.4 scale with
// 7 divisions, 1.04 is 3.4 steps up and gives 3. The scale needs max above min and at least one
// division, or the step is no usable divisor.
int SliderScale::position(double value) const
{
    const double step = (max - min) / divisions;
    return std::clamp(int(std::lround((value - min) / step)), 0, divisions);
}

double SliderScale::value(int position) const
{
    // The range is multiplied in first to make the product a double; position / divisions on its
    // own would be an integer division and lose every step between the ends. A position outside
    // the scale lands on its nearer end.
    const double exact = min + (max - min) * std::clamp(position, 0, divisions) / divisions;
    // The step as the slider shows it: 0.8, not the 0.7999999999999999 of 0.7 + 0.1.
    return std::round(exact * 1e6) / 1e6;
}

QString scalePercentText(double scale)
{
    // Rounded, not cut: 1.15 * 100 can come out just under 115, which would then show as 114%.
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

std::vector<KeepAliveChoice> keepAliveChoices(const AppStrings &strings)
{
    // The entry of 0 minutes is the one labelled as off.
    return {{0, strings.t(QStringLiteral("Off"), QStringLiteral("オフ"))},
            {1, strings.t(QStringLiteral("1 min"), QStringLiteral("1分"))},
            {5, strings.t(QStringLiteral("5 min"), QStringLiteral("5分"))},
            {15, strings.t(QStringLiteral("15 min"), QStringLiteral("15分"))},
            {30, strings.t(QStringLiteral("30 min"), QStringLiteral("30分"))}};
}

// Both numbers are needed, and they are printed as given, so the index must already count from 1.
// The trailing space belongs to the prefix because the message texts join it on directly.
QString batchPrefix(std::optional<int> index, std::optional<int> total)
{
    if (!index || !total)
        return {};
    return QStringLiteral("%1/%2 ").arg(*index).arg(*total);
}

QString preparingText(const QString &prefix, const QString &label, std::int64_t bytes, const AppStrings &strings)
{
    const QString size = formatBytes(bytes);
    // Label and size go in with one arg call, which fills both places in a single pass, so a file
    // name containing "%2" is left as it is.
    return prefix
           + strings.t(QStringLiteral("Preparing %1 (%2)").arg(label, size),
                       QStringLiteral("%1 を準備中 (%2)").arg(label, size));
}

QString sentText(const QString &prefix, const QString &label, const AppStrings &strings)
{
    // The label is joined in each language separately because it follows the verb in English and
    // leads in Japanese.
    return prefix + strings.t(QStringLiteral("Sent ") + label, label + QStringLiteral(" を送信しました"));
}

QString sendFailedText(const QString &prefix, const QString &reason, const AppStrings &strings)
{
    // The reason is appended as received; only the words before it follow the language.
    return prefix + strings.t(QStringLiteral("Send failed: "), QStringLiteral("送信に失敗しました: ")) + reason;
}

QString couldNotReadText(const QString &name, const AppStrings &strings)
{
    return strings.t(QStringLiteral("Could not read ") + name, name + QStringLiteral(" を読み込めませんでした"));
}

QString notConnectedForTransferText(const AppStrings &strings)
{
    return strings.t(QStringLiteral("Host is not connected. Reconnect before sending."),
                     QStringLiteral("ホストに接続されていません。接続してから送信してください。"));
}

// Reduces the progress to a step number, compares that with the last one stored for the transfer
// and speaks only on a change. While sending, 20 % is announced as step 2, 27 % is still step 2
// and stays silent, and 31 % is announced again. The text shows the exact percentage, not the
// tenth.
std::optional<QString> TransferAnnouncements::announce(const TransferProgress &progress, const QString &prefix,
                                                       const AppStrings &strings)
{
    int step = 0;
    QString word;
    switch (progress.status) {
    case TransferProgressStatus::completed:
    case TransferProgressStatus::failed:
        // Leaves before m_steps is touched, so a finished transfer keeps its entry until forget or
        // clear removes it.
        return std::nullopt;
    case TransferProgressStatus::queued:
        step = queuedStep;
        word = strings.t(QStringLiteral("Queued"), QStringLiteral("待機中"));
        break;
    case TransferProgressStatus::sending:
        step = progress.percent() / 10;
        word = strings.t(QStringLiteral("Sending"), QStringLiteral("送信中")) + QLatin1Char(' ')
               + QString::number(progress.percent()) + QLatin1Char('%');
        break;
    case TransferProgressStatus::processing:
        step = savingStep;
        word = strings.t(QStringLiteral("Saving on host"), QStringLiteral("ホストで保存中"));
        break;
    }
    const auto known = m_steps.find(progress.transferId);
    // Only the latest step is kept, so a transfer that goes back to an earlier one, such as queued
    // again, is announced once more.
    if (known != m_steps.end() && known->second == step)
        return std::nullopt;
    m_steps[progress.transferId] = step;
    return prefix + word + QStringLiteral(": ") + QString::fromStdString(progress.fileName);
}

} // namespace bruneld
