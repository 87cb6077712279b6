// Pictures of the host window for review, in both languages, under build/screenshots/; each is
// checked for what it must show (a readable QR code, Japanese in real glyphs), never pixel by pixel.

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/host/presentation/pairing/pairing_tab.h"
#include "features/host/presentation/pairing/qr_card.h"
#include "features/host/presentation/settings/settings_tab.h"
#include "test_paths.h"

#include "features/host/presentation/host_screen_fixture.h"
#include "support/glyph_check.h"
#include "support/home_tabs.h"
#include "support/language_param.h"
#include "support/qr_decode.h"

#include <QDir>
#include <QScrollArea>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class HostWindowScreenshots : public HostScreenTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    void SetUp() override
    {
        loadAppFonts();
        const TimePoint now = timers.now();
        store.storedDevices = {
            Device{.id = "mob-1",
                   .name = "Pixel 8",
                   .presence = DevicePresence::connected,
                   .trustLevel = TrustLevel::trusted,
                   .networkLabel = "192.168.0.7",
                   .lastSeenAt = now},
            Device{
                .id = "mob-2",
                .name = "Galaxy Tab",
                .presence = DevicePresence::offline,
                .trustLevel = TrustLevel::trusted,
                .profileBundleJson =
                    R"({"version":1,"exportedAt":0,"activeProfileId":"w1","profiles":[{"id":"w1","name":"Work","actions":[]}]})",
                .profileBundleLabel = "work.json",
                .lastSeenAt = now - 3h},
            Device{.id = "mob-3",
                   .name = "iPhone",
                   .presence = DevicePresence::waitingApproval,
                   .trustLevel = TrustLevel::pending},
            Device{.id = "mob-4",
                   .name = "Old phone",
                   .presence = DevicePresence::offline,
                   .trustLevel = TrustLevel::revoked,
                   .lastSeenAt = now - 400h},
        };
        settings.setLanguage(GetParam());
        startHosting();
    }

    QString path(const QString &name) const
    {
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        return folder + QStringLiteral("/host_") + name
               + (GetParam() == AppLanguage::japanese ? QStringLiteral("_ja.png") : QStringLiteral("_en.png"));
    }

    QImage take(const QString &name)
    {
        screen->findChild<RichBackdrop *>()->freezeAt(0.35);
        if (auto *pairing = qobject_cast<PairingTab *>(hostTabView(screen)))
            namedChild<QrCard>(pairing, QStringLiteral("pairingQrCard"))->freezeScanLine(0.0);
        settleEvents();
        const QImage picture = window->grab().toImage();
        EXPECT_TRUE(picture.save(path(name)));
        return picture;
    }
};

TEST_P(HostWindowScreenshots, PairingSettingsAndTheApprovalDialog)
{
    openScreen({1100, 820});
    clickTab(HostHomeScreen::pairingTab);
    const QImage pairing = take(QStringLiteral("pairing"));
    EXPECT_EQ(decodeQrCode(pairing), pairingSession(*host).qrData());
    auto *title = hostTabView(screen)->findChild<QLabel *>(QStringLiteral("sectionTitle"));
    ASSERT_NE(title, nullptr);
    if (GetParam() == AppLanguage::japanese)
        expectRealGlyphs(*title);

    // Tall enough for the whole column of cards.
    window->resize(1100, 1760);
    clickTab(HostHomeScreen::settingsTab);
    settleEvents();
    take(QStringLiteral("settings"));
    auto *roster = hostTabView(screen)->findChild<QWidget *>(QStringLiteral("device-row-mob-4"));
    ASSERT_NE(roster, nullptr);
    EXPECT_TRUE(roster->isVisible());

    window->resize(1100, 820);
    clickTab(HostHomeScreen::pairingTab);
    auto phone = connectPhone();
    phone->pair(token(), "mob-9", GetParam() == AppLanguage::japanese ? "田中のスマホ" : "Kim's phone");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    settleEvents();
    take(QStringLiteral("approval"));
    auto *dialogTitle = approvalCard()->findChild<QLabel *>(QStringLiteral("approvalTitle"));
    ASSERT_NE(dialogTitle, nullptr);
    if (GetParam() == AppLanguage::japanese) {
        EXPECT_EQ(dialogTitle->text(), QStringLiteral("デバイス接続リクエスト"));
        expectRealGlyphs(*dialogTitle);
        expectRealGlyphs(*approvalCard()->findChild<QLabel *>(QStringLiteral("approvalDeviceName")));
    } else {
        EXPECT_EQ(dialogTitle->text(), QStringLiteral("Device connection request"));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HostWindowScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test
