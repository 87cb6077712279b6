/*
 * Turns domain values into the texts, colours and flags that the settings widgets show. A device
 * row is put together from small helpers for network, last-seen time and identity, with trust and
 * presence deciding its status and its buttons. The current time is passed in, so the same input
 * gives the same row.
 */
#include "features/host/view_models/settings_view_model.h"

#include "domain/single_line_text.h"
#include "shared/identity/device_check_code.h"
#include "shared/runtime/qt_text.h"

#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace bruneld {

namespace {

// True for an empty string as well. The lambda takes unsigned char because std::isspace is
// undefined for negative values, which the bytes of non-ASCII text can be as plain char.
bool isBlank(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Goes through QString, so Unicode white space at the ends is removed too, while isBlank looks at
// single bytes.
std::string trimmed(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

// A label stored for the device wins; presence only supplies a text when there is none.
QString networkText(const Device &device)
{
    if (!device.networkLabel.empty())
        return toQString(singleLineText(device.networkLabel));
    switch (device.presence) {
    case DevicePresence::offline:
        return QStringLiteral("Offline");
    case DevicePresence::waitingApproval:
        return QStringLiteral("Waiting approval");
    case DevicePresence::connected:
        break;
    }
    return {};
}

// Presence decides first: lastSeenAt matters only for an offline device, and may be missing there.
QString seenText(const Device &device, TimePoint now)
{
    switch (device.presence) {
    case DevicePresence::waitingApproval:
        return QStringLiteral("Pair request received");
    case DevicePresence::connected:
        return QStringLiteral("Now");
    case DevicePresence::offline:
        break;
    }
    if (!device.lastSeenAt)
        return QStringLiteral("Unknown");
    // A phone seen moments ago was not seen an hour ago. A time ahead of now counts as now.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - *device.lastSeenAt).count();
    if (minutes < 1)
        return QStringLiteral("Just now");
    if (minutes < 60)
        return QStringLiteral("%1 min ago").arg(minutes);
    // duration_cast truncates, so 119 minutes read "1h ago". At least 60 minutes have passed here,
    // which keeps the number at 1 or more.
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(now - *device.lastSeenAt).count();
    return QStringLiteral("%1h ago").arg(std::min<long long>(hours, 999));
}

// The last characters of the id on one line, "…" before them when there is more.
QString idEnd(const std::string &id)
{
    const QString line = toQString(singleLineText(id));
    const QStringView characters(line);
    // Walks back from the end by whole characters: a surrogate pair counts as one and is not cut
    // in half. For an id of 20 plain letters, start goes from 20 to 8, and the row shows "…" and
    // the last 12.
    qsizetype start = line.size();
    for (std::size_t kept = 0; start > 0 && kept < kDeviceRowIdCharacters; ++kept)
        start -= (start >= 2 && line[start - 1].isLowSurrogate() && line[start - 2].isHighSurrogate()) ? 2 : 1;
    return (start > 0 ? QString(QChar(0x2026)) : QString()) + characters.mid(start).toString();
}

} // namespace

// The check code is computed from the whole id, not from the shortened end, so two ids with the
// same ending can still be told apart by it.
QString deviceIdentityText(const std::string &deviceId)
{
    // The id's part sits in a first-strong isolate: right-to-left letters in it move nothing after it.
    return QStringLiteral("ID ") + QChar(0x2068) + idEnd(deviceId) + QChar(0x2069) + QStringLiteral(" \u00B7 code ")
           + QString::fromStdString(deviceCheckCode(deviceId));
}

DeviceRowView deviceRowView(const Device &device, const std::vector<Profile> &profileOptions, TimePoint now)
{
    DeviceRowView view;
    view.deviceId = device.id;
    view.name = toQString(singleLineText(device.name)); // a phone's own choice: one line, as written
    view.identity = deviceIdentityText(device.id);
    view.detail = networkText(device) + QStringLiteral(" - ") + seenText(device, now);
    // Revoked trust outranks presence: a revoked phone that is still connected reads "Revoked",
    // not "Connected".
    if (device.trustLevel == TrustLevel::revoked) {
        view.status = QStringLiteral("Revoked");
        view.statusColor = SettingsColors::red;
    } else {
        switch (device.presence) {
        case DevicePresence::offline:
            view.status = QStringLiteral("Offline");
            view.statusColor = SettingsColors::grey;
            break;
        case DevicePresence::waitingApproval:
            view.status = QStringLiteral("Pending");
            view.statusColor = SettingsColors::amber;
            break;
        case DevicePresence::connected:
            view.status = QStringLiteral("Connected");
            view.statusColor = SettingsColors::green;
            break;
        }
    }
    view.trusted = device.trustLevel == TrustLevel::trusted;
    view.removable = device.trustLevel == TrustLevel::pending && device.presence != DevicePresence::waitingApproval;
    // The JSON decides, not its label: with a blank bundle the chip names the host default even if
    // a label is stored.
    view.hasOverride = !isBlank(device.profileBundleJson);
    view.chip = view.hasOverride ? QStringLiteral("JSON: ") + toQString(device.profileBundleLabel)
                                 : QStringLiteral("JSON: Host default");
    for (const Profile &profile : profileOptions)
        view.profileOptions.push_back({.id = profile.id, .name = toQString(profile.name)});
    view.profileChoiceEnabled = !view.profileOptions.empty();
    const std::string assigned = trimmed(device.assignedProfileId);
    // Without an assignment the first profile is the choice, as there is no stored id to honour;
    // with no profiles at all there is none.
    const std::optional<std::string> chosen =
        !assigned.empty() ? std::optional(assigned)
                          : (profileOptions.empty() ? std::nullopt : std::optional(profileOptions.front().id));
    // An assigned id that is no longer among the options leaves chosenProfileId empty instead of
    // selecting a different profile.
    if (chosen
        && std::any_of(view.profileOptions.begin(), view.profileOptions.end(),
                       [&](const ProfileOptionView &option) { return option.id == *chosen; }))
        view.chosenProfileId = chosen;
    return view;
}

HostFactsView hostFactsView(const HostDashboardSnapshot &snapshot, const std::vector<Device> &devices)
{
    HostFactsView view;
    // The devices the host trusts, not every row of the roster (a revoked one stays listed).
    view.trustedDevices = QString::number(std::count_if(
        devices.begin(), devices.end(), [](const Device &device) { return device.trustLevel == TrustLevel::trusted; }));
    // The first active preview is taken; the end iterator must be ruled out before the name is
    // read.
    const auto active = std::find_if(snapshot.profiles.begin(), snapshot.profiles.end(),
                                     [](const ProfilePreview &profile) { return profile.isActive; });
    view.activeProfile = active == snapshot.profiles.end() ? QStringLiteral("None") : toQString(active->name);
    view.transport = QStringLiteral("WebRTC relay ready");
    return view;
}

ReceiveFolderView receiveFolderView(const std::string &storedFolder)
{
    // White space alone counts as no folder. Any other text is shown as stored, surrounding spaces
    // included.
    ReceiveFolderView view;
    view.canUseDefault = !isBlank(storedFolder);
    view.title = view.canUseDefault ? toQString(storedFolder) : QStringLiteral("Default Quillet folder");
    return view;
}

QString importLabelForPath(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace bruneld
