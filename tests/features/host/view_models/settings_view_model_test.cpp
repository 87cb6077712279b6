/*
 * Checks the texts and flags of the settings page: device rows, host facts, the receive folder and
 * the line that identifies a phone. Device rows come from a device, the profile options and a
 * fixed time. Host facts combine a snapshot with the roster of devices, while the folder and
 * identity texts are made from a plain string.
 */
#include "features/host/view_models/settings_view_model.h"

#include "shared/identity/device_check_code.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

// A fixed time keeps the "ago" texts independent of the real clock.
const TimePoint kNow = fromEpochMs(1'700'000'000'000);

Profile profile(const std::string &id, const std::string &name)
{
    return Profile{.id = id, .name = name};
}

// The detail follows the presence and the status follows trust first: a revoked phone reads
// "Revoked" in red whether it is connected or offline, while its detail still says "Now" or "3h
// ago". Ages are cut to whole units, so 5 h 59 min is 5h, and hours stop at 999, which is what
// 2000 hours shows. Only the trusted level sets the trusted flag; pending and revoked do not.
TEST(SettingsViewModelTest, DeviceRows)
{
    struct Row
    {
        const char *name;
        Device device;
        QString detail, status;
        QRgb color;
        bool trusted;
    };
    // Fills in what the rows share, so that each one states just the presence, the trust and the
    // last time seen. An absent time means never seen.
    const auto device = [](DevicePresence presence, TrustLevel trust, std::optional<TimePoint> seen,
                           std::string label = {}) {
        return Device{.id = "d",
                      .name = "Pixel",
                      .presence = presence,
                      .trustLevel = trust,
                      .networkLabel = std::move(label),
                      .lastSeenAt = seen};
    };
    using P = DevicePresence;
    using T = TrustLevel;
    const std::vector<Row> rows{
        {"offline seconds ago", device(P::offline, T::trusted, kNow - 5s), "Offline - Just now", "Offline",
         SettingsColors::grey, true},
        {"offline, seen a little ahead of now", device(P::offline, T::trusted, kNow + 3s), "Offline - Just now",
         "Offline", SettingsColors::grey, true},
        {"offline 10 min ago", device(P::offline, T::trusted, kNow - 10min), "Offline - 10 min ago", "Offline",
         SettingsColors::grey, true},
        {"offline 59 min ago", device(P::offline, T::trusted, kNow - 59min - 59s), "Offline - 59 min ago", "Offline",
         SettingsColors::grey, true},
        {"offline 1 hour ago", device(P::offline, T::trusted, kNow - 60min), "Offline - 1h ago", "Offline",
         SettingsColors::grey, true},
        {"offline 5 hours ago", device(P::offline, T::trusted, kNow - 5h - 59min), "Offline - 5h ago", "Offline",
         SettingsColors::grey, true},
        {"offline 2000 hours ago", device(P::offline, T::trusted, kNow - 2000h), "Offline - 999h ago", "Offline",
         SettingsColors::grey, true},
        {"offline never seen", device(P::offline, T::trusted, std::nullopt), "Offline - Unknown", "Offline",
         SettingsColors::grey, true},
        {"waiting for approval", device(P::waitingApproval, T::pending, std::nullopt),
         "Waiting approval - Pair request received", "Pending", SettingsColors::amber, false},
        {"connected with a label", device(P::connected, T::trusted, kNow, "Wi-Fi 192.168.0.7"),
         "Wi-Fi 192.168.0.7 - Now", "Connected", SettingsColors::green, true},
        {"connected without a label", device(P::connected, T::trusted, kNow), " - Now", "Connected",
         SettingsColors::green, true},
        {"revoked while connected", device(P::connected, T::revoked, kNow), " - Now", "Revoked", SettingsColors::red,
         false},
        {"revoked offline", device(P::offline, T::revoked, kNow - 3h), "Offline - 3h ago", "Revoked",
         SettingsColors::red, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // No profile options are passed, as these rows do not look at the profile choice.
        const DeviceRowView view = deviceRowView(row.device, {}, kNow);
        EXPECT_EQ(view.detail, row.detail);
        EXPECT_EQ(view.status, row.status);
        EXPECT_EQ(view.statusColor, row.color);
        EXPECT_EQ(view.trusted, row.trusted);
    }
}

// One device is changed step by step, so each check builds on the fields set before it.
TEST(SettingsViewModelTest, ProfileChoiceAndOverrideChip)
{
    const std::vector<Profile> options{profile("p1", "Desk"), profile("p2", "Games")};
    Device device{.id = "d", .name = "Pixel", .trustLevel = TrustLevel::trusted};

    DeviceRowView view = deviceRowView(device, options, kNow);
    EXPECT_EQ(view.chip, QStringLiteral("JSON: Host default"));
    EXPECT_FALSE(view.hasOverride);
    EXPECT_EQ(view.chosenProfileId, std::optional<std::string>("p1")) << "no assignment: the first option";
    EXPECT_TRUE(view.profileChoiceEnabled);

    // The spaces around the id are trimmed before it is matched, so this selects p2.
    device.assignedProfileId = "  p2 ";
    device.profileBundleJson = R"({"profiles":[]})";
    device.profileBundleLabel = "work.json";
    view = deviceRowView(device, options, kNow);
    EXPECT_EQ(view.chosenProfileId, std::optional<std::string>("p2"));
    EXPECT_TRUE(view.hasOverride);
    EXPECT_EQ(view.chip, QStringLiteral("JSON: work.json"));

    // An unknown id must not fall back to the first option, or the page would show a profile the
    // phone is not assigned to.
    device.assignedProfileId = "gone";
    EXPECT_EQ(deviceRowView(device, options, kNow).chosenProfileId, std::nullopt)
        << "an id no option has shows nothing";
    // A bundle of only spaces counts as none, although the label set earlier is still there.
    device.profileBundleJson = "   ";
    EXPECT_FALSE(deviceRowView(device, options, kNow).hasOverride);

    // With no options there is nothing to pick, so the choice is disabled and its list is empty.
    const DeviceRowView empty = deviceRowView(device, {}, kNow);
    EXPECT_FALSE(empty.profileChoiceEnabled);
    EXPECT_TRUE(empty.profileOptions.empty());
}

TEST(SettingsViewModelTest, HostFactsAndReceiveFolder)
{
    HostDashboardSnapshot snapshot;
    // Four devices in the snapshot against two trusted ones in the roster: an expected "2" shows
    // that the count comes from the roster.
    snapshot.devices.resize(4);
    snapshot.profiles = {ProfilePreview{.id = "p1", .name = "Desk"},
                         ProfilePreview{.id = "p2", .name = "Games", .isActive = true}};
    // Only trusted devices count: a revoked or pending one stays in the roster, not in the count.
    const std::vector<Device> devices{
        Device{.id = "a", .trustLevel = TrustLevel::trusted}, Device{.id = "b", .trustLevel = TrustLevel::revoked},
        Device{.id = "c", .trustLevel = TrustLevel::pending}, Device{.id = "d", .trustLevel = TrustLevel::trusted}};
    EXPECT_EQ(hostFactsView(snapshot, devices),
              (HostFactsView{.trustedDevices = "2", .activeProfile = "Games", .transport = "WebRTC relay ready"}));
    // A roster holding just the revoked device must give 0, even though the snapshot still has
    // four entries.
    EXPECT_EQ(hostFactsView(snapshot, {devices[1]}).trustedDevices, QStringLiteral("0"))
        << "the only trusted phone was revoked";
    // With no profile marked active the text is "None" and not the name of the first one.
    snapshot.profiles[1].isActive = false;
    EXPECT_EQ(hostFactsView(snapshot, devices).activeProfile, QStringLiteral("None"));

    EXPECT_EQ(receiveFolderView(""), (ReceiveFolderView{.title = "Default Quillet folder", .canUseDefault = false}));
    // A path of only spaces counts as unset and gives the default title, with nothing to reset.
    EXPECT_EQ(receiveFolderView("   "), (ReceiveFolderView{.title = "Default Quillet folder", .canUseDefault = false}));
    // A real path is shown exactly as stored, with its leading space, because a folder name may
    // contain one.
    EXPECT_EQ(receiveFolderView(" /srv/in"), (ReceiveFolderView{.title = " /srv/in", .canUseDefault = true}));
    // The label keeps just the last part of the path.
    EXPECT_EQ(importLabelForPath("/home/u/Downloads/work.json"), QStringLiteral("work.json"));
}

// The id is cut to its last twelve characters with an ellipsis in front, so "mob-1734412345678"
// with 17 shows "734412345678". Characters are whole code points: each emoji takes two UTF-16
// units, and counting units would keep six of them instead of twelve. The direction override
// U+202E is dropped from the shown id, since it could reorder the text around it.
TEST(SettingsViewModelTest, TheIdentityLineTellsPhonesOfOneNameApart)
{
    struct Row
    {
        const char *id;
        // The visible end of the id, without the isolating marks that the loop adds.
        QString shownEnd;
    };
    const Row rows[] = {
        {"mob-1", QStringLiteral("mob-1")},
        {"mob-12345678", QStringLiteral("mob-12345678")}, // twelve characters: whole
        {"mob-1734412345678", QStringLiteral("\u2026734412345678")},
        {"mob-\u05D0\u05D1", QStringLiteral("mob-\u05D0\u05D1")},
        {"id-\u202E1", QStringLiteral("id-1")},
        {"p-"
         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
         "\U0001F600\U0001F600",
         QStringLiteral(
             "\u2026\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"
             "\U0001F600\U0001F600\U0001F600")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        // U+2068 and U+2069 isolate the id, so the Hebrew letters in one row cannot change the
        // direction of the code after it. The code is worked out from the full id, before anything
        // is cut or dropped, and so can tell apart ids whose visible ends are equal.
        EXPECT_EQ(deviceIdentityText(row.id), QStringLiteral("ID ") + QChar(0x2068) + row.shownEnd + QChar(0x2069)
                                                  + QStringLiteral(" \u00B7 code ")
                                                  + QString::fromStdString(deviceCheckCode(row.id)));
    }
    // Ids that end alike still differ by their code.
    EXPECT_NE(deviceIdentityText("a-1734412345678"), deviceIdentityText("b-1734412345678"));
}

} // namespace
} // namespace bruneld
