// Pictures of the phone's Settings tab at 390 × 844 in both languages under build/screenshots/:
// the top of the tab and its transfer section, each checked for its section headings in real
// glyphs and for the segments that mark the stored values.

#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/mobile/presentation/settings/mobile_settings_tab.h"
#include "features/mobile/presentation/settings/settings_controls.h"
#include "features/mobile/presentation/waiting_approval_dialog.h"
#include "test_paths.h"

#include "features/mobile/presentation/phone_screen_fixture.h"
#include "support/glyph_check.h"
#include "support/home_tabs.h"
#include "support/language_param.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace bruneld::test {
namespace {

// Runs once for each language. The helpers look widgets up in the live window and then check the
// same spot in the grabbed picture, so nothing may scroll or change between take() and the checks
// made on its picture.
class SettingsScreenshots : public PhoneScreenTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // Both settings are stored before any screen is opened, so the tab is built with them. The
    // square shape is what later has segment 1 of the icon shape marked and segment 0 not.
    void SetUp() override
    {
        settings.setLanguage(GetParam());
        settings.setMobileControllerIconShape(MobileControllerIconShape::square);
        settle();
    }
    bool japanese() const { return GetParam() == AppLanguage::japanese; }
    QString t(const char *english, const char *japaneseText) const
    {
        return japanese() ? QString::fromUtf8(japaneseText) : QString::fromUtf8(english);
    }

    QImage take(const QString &name)
    {
        // The backdrop is stopped at a fixed point so that its movement does not make pictures
        // differ from run to run. settle() then lets that state be drawn before the grab.
        RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.35);
        settle();
        const QImage picture = window->grab().toImage();
        // Checks the picture's size in pixels. With 390 × 844 a widget's position in the window is
        // also its position in the picture, which the helpers below rely on.
        EXPECT_EQ(picture.size(), QSize(390, 844));
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        // The language ending keeps the second run from overwriting the first one's pictures.
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/phone_settings_") + name
                                 + (japanese() ? QStringLiteral("_ja.png") : QStringLiteral("_en.png"))));
        return picture;
    }

    // Shown in the picture, in real glyphs, with the expected words.
    void expectHeading(const QImage &picture, const char *name, const QString &text)
    {
        auto *label = find<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), text);
        // The whole label must lie inside the picture. A heading that is only partly scrolled into
        // view fails here, even though its text is right.
        const QRect area(label->mapTo(window.get(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(picture.rect().contains(area)) << name;
        expectRealGlyphs(*label);
    }

    // The marked segment is filled; the others show the card behind them.
    void expectMarked(const QImage &picture, const char *marked, const char *unmarked)
    {
        const auto fill = [&](const char *name) {
            auto *button = find<QPushButton>(name);
            // Four pixels in from the left edge at half height: close enough to the edge to meet
            // the segment's fill rather than its words, and away from the corners.
            const QPoint at = button->mapTo(window.get(), QPoint(4, button->height() / 2));
            return picture.pixelColor(at);
        };
        const QColor filled = segmentMarkColor();
        const QColor on = fill(marked), off = fill(unmarked);
        // The differences of the three channels are added up. Being off by 9 in each gives 27 and
        // still counts as the mark colour; 10 in each gives 30 and does not.
        EXPECT_LT(std::abs(on.red() - filled.red()) + std::abs(on.green() - filled.green())
                      + std::abs(on.blue() - filled.blue()),
                  30)
            << marked << " " << on.name().toStdString();
        // The other way round, the unmarked segment must differ by more than 15 in sum, so a
        // difference of 5 in each channel is not enough.
        EXPECT_GT(std::abs(off.red() - filled.red()) + std::abs(off.green() - filled.green())
                      + std::abs(off.blue() - filled.blue()),
                  15)
            << unmarked << " " << off.name().toStdString();
    }
};

TEST_P(SettingsScreenshots, TopOfTheTabAndTheTransferSection)
{
    openScreen();
    pairAndSync(*phone);
    // Pairing moves the screen to the controller tab. Opening Settings before that has happened
    // could let the move come afterwards and take the tab away again.
    ASSERT_TRUE(waitUntil([&] { return phoneTabShown(screen) == kControllerTab; }));
    openPhoneTab(screen, kSettingsTab);
    settle();

    auto *scroll =
        find<MobileSettingsTab>("mobileSettingsTab")->findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    // Nothing sticks out sideways: the phone scrolls only up and down.
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    const QImage top = take(QStringLiteral("top"));
    expectHeading(top, "settingsProfilesHeading", t("PROFILES", "プロファイル"));
    expectHeading(top, "settingsAppHeading", t("APP", "アプリ"));
    expectMarked(top, japanese() ? "settingsLanguage-1" : "settingsLanguage-0",
                 japanese() ? "settingsLanguage-0" : "settingsLanguage-1");
    expectMarked(top, "settingsIconShape-1", "settingsIconShape-0");

    // Between the two: the sliders, the keep-alive choices and the market-data fields.
    scroll->verticalScrollBar()->setValue(find("settingsIconSpacing")->mapTo(scroll->widget(), QPoint(0, 0)).y());
    settle();
    expectHeading(take(QStringLiteral("market")), "settingsMarketHeading", t("MARKET DATA", "市場データ"));

    scroll->ensureWidgetVisible(find("settingsSendClipboardRow"), 0, 0);
    // The order matters: the first call brings in the section's last row, and the second makes
    // sure that the heading at its start is in view, with 20 pixels to spare.
    scroll->ensureWidgetVisible(find("settingsHostHeading"), 0, 20);
    settle();
    // Proves that the view really moved, so the third picture can't be the top of the tab again.
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    const QImage transfer = take(QStringLiteral("transfer"));
    expectHeading(transfer, "settingsHostHeading", t("PAIRED HOST", "ペアリング済みホスト"));
    expectHeading(transfer, "settingsConnectionHeading", t("CONNECTION", "接続"));
    expectHeading(transfer, "settingsTransferHeading", t("TRANSFER", "転送"));
    auto *hostRow = find("settingsHostRow");
    ASSERT_NE(hostRow, nullptr);
    expectRealGlyphs(*hostRow->findChild<QLabel *>("subtitle"));
    EXPECT_EQ(hostRow->findChild<QLabel *>("subtitle")->text(), t("Connected", "接続済み"));
    expectRealGlyphs(*find("settingsSendClipboardRow")->findChild<QLabel *>("title"));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsScreenshots, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         languageParamName);

} // namespace
} // namespace bruneld::test
