/*
 * Checks the texts of the host home page in English and Japanese, from age labels up to the
 * complete view. Most tests pass a hand-built snapshot, an optional pending device and a fixed
 * time, so the ages do not depend on when the tests run. The last one takes its snapshot and its
 * clock from the host fixture. Texts are compared as UTF-8 through toStdString, which lets the
 * Japanese literals be written plainly.
 */
#include "features/host/view_models/host_home_view_model.h"

#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

const AppStrings englishTexts{AppLanguage::english};
const AppStrings japaneseTexts{AppLanguage::japanese};
// A fixed instant; the tests state other times as an offset from it.
const TimePoint now = fromEpochMs(1'700'000'000'000);

// Ages are cut down to the whole unit, never rounded: 59 min 59 s is still 59 minutes and 23 h 59
// min is 23 hours. A time ahead of now, as when two clocks differ, reads as just now. English
// needs its own singular at 24 hours, "1 day", where Japanese keeps one form.
TEST(HostHomeViewModel, UpdatedLabelsAtTheEdgesOfEachStepInBothLanguages)
{
    const struct
    {
        const char *name;
        // The age is subtracted from now, so a negative one puts the update in the future.
        std::chrono::milliseconds age;
        const char *english;
        const char *japanese;
    } rows[] = {
        {"59 seconds", 59s, "Updated just now", "たった今更新"},
        {"60 seconds", 60s, "Updated 1 min ago", "1分前に更新"},
        {"59 min 59 s", 59min + 59s, "Updated 59 min ago", "59分前に更新"},
        {"1 hour", 1h, "Updated 1h ago", "1時間前に更新"},
        {"23 h 59 min", 23h + 59min, "Updated 23h ago", "23時間前に更新"},
        {"24 hours", 24h, "Updated 1 day ago", "1日前に更新"},
        {"48 hours", 48h, "Updated 2 days ago", "2日前に更新"},
        {"10 s ahead", -10s, "Updated just now", "たった今更新"},
        {"2 min ahead", -2min, "Updated just now", "たった今更新"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(updatedLabel(now - row.age, now, englishTexts).toStdString(), row.english);
        EXPECT_EQ(updatedLabel(now - row.age, now, japaneseTexts).toStdString(), row.japanese);
    }
}

// The name "Tablet %1" holds a Qt placeholder on purpose. If a text were filled by chained arg
// calls, a later argument could replace the %1 inside the name; the expected strings show that it
// survives.
TEST(HostHomeViewModel, ShowsTheSnapshotAndThePendingDevice)
{
    HostDashboardSnapshot snapshot{
        .hostName = "desk",
        .devices = {TrustedDevicePreview{
                        .name = "Pixel", .presence = DevicePresence::connected, .trustLevel = TrustLevel::trusted},
                    TrustedDevicePreview{.name = "Tablet %1", .presence = DevicePresence::waitingApproval}},
        .profiles = {ProfilePreview{
            .id = "p", .name = "Main", .actionCount = 15, .updatedAt = now - 3h, .isActive = true}},
        .pairingCode = "QU-7F3K",
        .qrData = "{}",
    };
    const Device pending{.id = "mob-2", .name = "Tablet %1"};

    const HostHomeView view = hostHomeView(snapshot, pending, now, englishTexts);
    EXPECT_EQ(view.hostName.toStdString(), "desk");
    EXPECT_EQ(view.pairingCode.toStdString(), "Pairing code: QU-7F3K");
    EXPECT_EQ(view.qrData, "{}");
    // Devices are joined by a line break, one per line. The tablet sets no trust level in the
    // snapshot and reads as pending.
    EXPECT_EQ(view.devices.toStdString(), "Pixel — connected, trusted\nTablet %1 — waiting for approval, pending");
    EXPECT_THAT(view.profiles, ElementsAre(ProfileRowView{.id = "p",
                                                          .name = QStringLiteral("Main"),
                                                          .updatedLabel = QStringLiteral("Updated 3h ago"),
                                                          .actionCount = 15,
                                                          .isActive = true}));
    EXPECT_TRUE(view.showsPending);
    EXPECT_EQ(view.pendingDevice.toStdString(), "Tablet %1 wants to pair");

    // The snapshot still lists the waiting tablet, but no pending device is passed: the pending
    // prompt follows that argument, not the device list.
    const HostHomeView inJapanese = hostHomeView(snapshot, std::nullopt, now, japaneseTexts);
    EXPECT_EQ(inJapanese.pairingCode.toStdString(), "ペアリングコード: QU-7F3K");
    EXPECT_EQ(inJapanese.devices.toStdString(), "Pixel — 接続中, 信頼済み\nTablet %1 — 承認待ち, 保留中");
    EXPECT_EQ(inJapanese.profiles.at(0).updatedLabel.toStdString(), "3時間前に更新");
    EXPECT_FALSE(inJapanese.showsPending);
    EXPECT_TRUE(inJapanese.pendingDevice.isEmpty());
    EXPECT_EQ(inJapanese.approve.toStdString(), "承認");
}

// An empty snapshot still gives a view with a sentence in place of the device list. Without any
// host there is a separate function, which needs only the texts and leaves the QR data empty, so
// there is nothing to encode.
TEST(HostHomeViewModel, WithoutDevicesOrHost)
{
    const HostHomeView empty = hostHomeView(HostDashboardSnapshot{}, std::nullopt, now, englishTexts);
    EXPECT_EQ(empty.devices.toStdString(), "No devices yet");
    EXPECT_EQ(hostHomeView(HostDashboardSnapshot{}, std::nullopt, now, japaneseTexts).devices.toStdString(),
              "デバイスはまだありません");
    const HostHomeView noHost = hostHomeViewWithoutHost(japaneseTexts);
    EXPECT_EQ(noHost.hostName.toStdString(), "待機中");
    EXPECT_FALSE(noHost.showsPending);
    EXPECT_TRUE(noHost.qrData.empty());
}

TEST_F(HostStateTest, SeedWorkspaceProfilesReadTheirAges)
{
    // Uses the clock of the host itself and not the constant above, because the seeded update
    // times are relative to that clock.
    const HostHomeView view =
        hostHomeView(host->toSnapshot(), pendingDevice(*host), HostStateParts::clock(*host).now(), englishTexts);
    std::vector<std::string> labels;
    for (const ProfileRowView &row : view.profiles)
        labels.push_back(row.updatedLabel.toStdString());
    // ElementsAre also checks the number and order of the profiles, so adding or reordering a seed
    // profile changes this list.
    EXPECT_THAT(labels, ElementsAre("Updated 4 min ago", "Updated 1 day ago", "Updated 2h ago", "Updated 6h ago",
                                    "Updated 1h ago", "Updated 1 min ago"));
}

} // namespace
} // namespace bruneld::test
