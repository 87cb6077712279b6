/*
 * Builds the texts and rows of the host's home screen from a dashboard snapshot, an optional
 * pending device and the current time. hostHomeView puts the view together from the small label
 * functions above it, which take the language from the strings passed in and keep no state. The
 * result holds finished text, so a new language or a later time needs a new view.
 */
#include "features/host/view_models/host_home_view_model.h"

#include "domain/single_line_text.h"
#include "shared/runtime/qt_text.h"

#include <chrono>

namespace bruneld {

namespace {

// A phone names itself: its name is shown on one line, in the order it is written.
QString nameText(const std::string &name)
{
    return toQString(singleLineText(name));
}

} // namespace

// Uses the largest unit that has been completed, rounded down: 59 min 59 s reads 59 min, 90
// minutes read 1h and 47 hours read 1 day.
QString updatedLabel(TimePoint updatedAt, TimePoint now, const AppStrings &strings)
{
    using namespace std::chrono;
    // duration_cast truncates toward zero, so a time ahead of now counts no whole minute.
    const auto difference = now - updatedAt;
    // The unit is written with its full namespace because the variable of the same name already
    // hides it inside its own initializer.
    const auto minutes = duration_cast<std::chrono::minutes>(difference).count();
    if (minutes < 1)
        return strings.t(QStringLiteral("Updated just now"), QStringLiteral("たった今更新"));
    if (minutes < 60)
        return strings.t(QStringLiteral("Updated %1 min ago"), QStringLiteral("%1分前に更新")).arg(minutes);
    const auto hours = duration_cast<std::chrono::hours>(difference).count();
    if (hours < 24)
        return strings.t(QStringLiteral("Updated %1h ago"), QStringLiteral("%1時間前に更新")).arg(hours);
    const auto days = duration_cast<std::chrono::days>(difference).count();
    // Only the English text has a separate singular; the Japanese one fits every number.
    return strings
        .t(days == 1 ? QStringLiteral("Updated %1 day ago") : QStringLiteral("Updated %1 days ago"),
           QStringLiteral("%1日前に更新"))
        .arg(days);
}

QString presenceText(DevicePresence presence, const AppStrings &strings)
{
    switch (presence) {
    case DevicePresence::connected:
        return strings.t(QStringLiteral("connected"), QStringLiteral("接続中"));
    case DevicePresence::waitingApproval:
        return strings.t(QStringLiteral("waiting for approval"), QStringLiteral("承認待ち"));
    // Offline leaves the switch for the return below, so a value that matches no case also reads
    // as offline. Without a default label, compilers can warn when an enumerator is added but not
    // handled.
    case DevicePresence::offline:
        break;
    }
    return strings.t(QStringLiteral("offline"), QStringLiteral("オフライン"));
}

QString trustText(TrustLevel trust, const AppStrings &strings)
{
    switch (trust) {
    case TrustLevel::trusted:
        return strings.t(QStringLiteral("trusted"), QStringLiteral("信頼済み"));
    case TrustLevel::revoked:
        return strings.t(QStringLiteral("revoked"), QStringLiteral("取り消し済み"));
    // Falls to the last return in the same way, so an unknown level reads as pending and never as
    // trusted.
    case TrustLevel::pending:
        break;
    }
    return strings.t(QStringLiteral("pending"), QStringLiteral("保留中"));
}

QString deviceLine(const TrustedDevicePreview &device, const AppStrings &strings)
{
    // All three values go into a single arg call, which replaces the markers in one pass. With
    // chained calls, a phone named "%2" would have the next value put into its name.
    return QStringLiteral("%1 — %2, %3")
        .arg(nameText(device.name), presenceText(device.presence, strings), trustText(device.trustLevel, strings));
}

HostHomeView hostHomeView(const HostDashboardSnapshot &snapshot, const std::optional<Device> &pendingDevice,
                          TimePoint now, const AppStrings &strings)
{
    HostHomeView view;
    view.hostName = toQString(snapshot.hostName);
    view.pairingCode = strings.t(QStringLiteral("Pairing code: "), QStringLiteral("ペアリングコード: "))
                       + toQString(snapshot.pairingCode);
    view.qrData = snapshot.qrData;

    QStringList lines;
    for (const TrustedDevicePreview &device : snapshot.devices)
        lines << deviceLine(device, strings);
    // An empty list gives a sentence instead of a blank area; otherwise there is one line per
    // device, in the snapshot's order. Names are reduced to a single line, so none can add a line
    // that looks like another device.
    view.devices = lines.isEmpty()
                       ? strings.t(QStringLiteral("No devices yet"), QStringLiteral("デバイスはまだありません"))
                       : lines.join(QLatin1Char('\n'));

    // Every row is measured against the same now, so the ages in one view are consistent with each
    // other.
    for (const ProfilePreview &profile : snapshot.profiles)
        view.profiles.push_back(ProfileRowView{.id = profile.id,
                                               .name = toQString(profile.name),
                                               .updatedLabel = updatedLabel(profile.updatedAt, now, strings),
                                               .actionCount = profile.actionCount,
                                               .isActive = profile.isActive});

    view.showsPending = pendingDevice.has_value();
    // Without a pending device the text keeps its default, and showsPending tells the two cases
    // apart.
    if (pendingDevice)
        view.pendingDevice =
            strings.t(QStringLiteral("%1 wants to pair"), QStringLiteral("%1 がペアリングを求めています"))
                .arg(nameText(pendingDevice->name));
    // The button labels are set whether or not a device is pending.
    view.approve = strings.t(QStringLiteral("Approve"), QStringLiteral("承認"));
    view.reject = strings.t(QStringLiteral("Reject"), QStringLiteral("拒否"));
    return view;
}

// The view for when there is no snapshot: the host name's place shows the ready text, the buttons
// get their labels and the other fields keep their defaults.
HostHomeView hostHomeViewWithoutHost(const AppStrings &strings)
{
    HostHomeView view;
    view.hostName = strings.t(QStringLiteral("Ready"), QStringLiteral("待機中"));
    view.approve = strings.t(QStringLiteral("Approve"), QStringLiteral("承認"));
    view.reject = strings.t(QStringLiteral("Reject"), QStringLiteral("拒否"));
    return view;
}

} // namespace bruneld
