// Pictures of the host window for review, in both languages, under build/screenshots/; each is
// checked for what it must show (a readable QR code, Japanese in real glyphs), never pixel by pixel.

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/host/presentation/pairing/pairing_tab.h"
#include "features/host/presentation/pairing/qr_card.h"
#include "features/host/presentation/pairing/qr_card_parts.h"
#include "features/host/presentation/settings/settings_tab.h"
#include "test_paths.h"

#include "features/host/presentation/host_screen_fixture.h"
#include "support/glyph_check.h"
#include "support/home_tabs.h"
#include "support/language_param.h"
#include "support/qr_decode.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Each test in this suite runs once per language, and the language also ends every picture's file
// name, so the English and Japanese runs never overwrite each other's pictures.
class HostWindowScreenshots : public HostScreenTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // The device list and the language are put in place before startHosting(), so the host starts
    // with them instead of changing to them later. The five devices cover connected, offline with
    // its own profile bundle, waiting for approval, revoked, and merely imported.
    void SetUp() override
    {
        loadAppFonts();
        // Last-seen times are counted back from the fixture's clock, not the system's: mob-2 was
        // seen 3 hours before now and mob-4 400 hours before, which is 16 days and 16 hours.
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
            // Came with an imported workspace: never paired here.
            Device{.id = "mob-5", .name = "Pixel 7", .trustLevel = TrustLevel::pending},
        };
        settings.setLanguage(GetParam());
        startHosting();
    }

    // Turns a short name into a full path: "pairing" in the Japanese run gives
    // host_pairing_ja.png. mkpath also succeeds when the folder is already there, and if it cannot
    // be made the save in take() fails and reports it.
    QString path(const QString &name) const
    {
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        return folder + QStringLiteral("/host_") + name
               + (GetParam() == AppLanguage::japanese ? QStringLiteral("_ja.png") : QStringLiteral("_en.png"));
    }

    // Stops what moves, lets pending events run, then grabs the whole window. The screen must be
    // open and hold a RichBackdrop, because the lookup is dereferenced without a check.
    QImage take(const QString &name)
    {
        RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.35);
        // The cast gives null on any tab but pairing, so the step is skipped there. On the pairing
        // tab the scan line is held at one place, so decoding the QR code does not depend on the
        // moment of the grab.
        if (auto *pairing = qobject_cast<PairingTab *>(hostTabView(screen)))
            QrCardParts::freezeScanLine(*namedChild<QrCard>(pairing, QStringLiteral("pairingQrCard")), 0.0);
        settleEvents();
        const QImage picture = window->grab().toImage();
        // A failed save is reported without ending the test, and the picture is still returned for
        // the caller's own checks.
        EXPECT_TRUE(picture.save(path(name)));
        return picture;
    }
};

TEST_P(HostWindowScreenshots, PairingSettingsAndTheApprovalDialog)
{
    openScreen({1100, 820});
    clickTab(HostHomeScreen::pairingTab);
    const QImage pairing = take(QStringLiteral("pairing"));
    // The code is read back out of the picture of the whole window, so this covers the drawn size,
    // contrast and margins as well as the data. The decoded text must equal what the host's
    // pairing session offers.
    EXPECT_EQ(decodeQrCode(pairing), pairingSession(*host).qrData());
    auto *title = hostTabView(screen)->findChild<QLabel *>(QStringLiteral("sectionTitle"));
    ASSERT_NE(title, nullptr);
    if (GetParam() == AppLanguage::japanese)
        expectRealGlyphs(*title);

    // Tall enough for the whole column of cards.
    window->resize(1100, 1760);
    // The resize comes before the tab change and the events are settled after both, so the rows
    // measured below already have their final layout.
    clickTab(HostHomeScreen::settingsTab);
    settleEvents();
    take(QStringLiteral("settings"));
    auto *roster = hostTabView(screen)->findChild<QWidget *>(QStringLiteral("device-row-mob-4"));
    ASSERT_NE(roster, nullptr);
    EXPECT_TRUE(roster->isVisible());
    // The device row's caption sits on its box's middle, and the box's arrow is whole inside it.
    auto *row = hostTabView(screen)->findChild<QWidget *>(QStringLiteral("device-row-mob-1"));
    ASSERT_NE(row, nullptr);
    // The combo box is looked up by an object name that carries the device's id, so the row of
    // another device cannot match.
    auto *choice = row->findChild<QComboBox *>(QStringLiteral("device-profile-mob-1"));
    // The caption has no name to search by and is found through its text. The same English words
    // are used in both runs, so the Japanese window must show "Default Profile" too, or the
    // assertion below ends the test.
    QLabel *caption = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Default Profile"))
            caption = label;
    ASSERT_TRUE(choice && caption);
    // Both rectangles are mapped into the row, since positions relative to different parents could
    // not be compared. Their middles may differ by 2 pixels, which leaves room for rounding.
    const QRect captionBox(caption->mapTo(row, QPoint()), caption->size());
    const QRect choiceBox(choice->mapTo(row, QPoint()), choice->size());
    EXPECT_NEAR(captionBox.center().y(), choiceBox.center().y(), 2);
    QImage box(choice->size(), QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined memory, and what the box leaves unpainted would stay so. White
    // keeps such pixels from counting as dark in the scan below.
    box.fill(Qt::white);
    choice->render(&box);
    int darkest = -1; // the right-most column of the arrow's dark pixels
    // Only the last 32 columns are scanned, and 4 rows at the top and bottom are left out so the
    // frame's horizontal edges do not count. For a box 200 wide that is columns 168 to 199.
    for (int x = box.width() - 32; x < box.width(); ++x)
        for (int y = 4; y < box.height() - 4; ++y)
            if (qGray(box.pixel(x, y)) < 90)
                darkest = std::max(darkest, x);
    // With no dark pixel found the value is still -1 and this check fails. For a box 200 wide the
    // two checks together accept a right-most dark column from 168 to 193.
    EXPECT_GE(darkest, box.width() - 32) << "no arrow";
    EXPECT_LT(darkest, box.width() - 6) << "the arrow reaches the box's rounded edge";

    window->resize(1100, 820);
    clickTab(HostHomeScreen::pairingTab);
    auto phone = connectPhone();
    // mob-9 is not among the stored devices, so this is a first request from an unknown phone. The
    // Japanese run sends a Japanese name, so text that comes from the phone is tested for real
    // glyphs as well as the app's own.
    phone->pair(token(), "mob-9", GetParam() == AppLanguage::japanese ? "田中のスマホ" : "Kim's phone");
    // The request travels through the connection, so the card appears some time after pair()
    // returns. The assertion ends the test here if it never comes, since the lines below
    // dereference the card.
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

// The button's own pixels.
QImage buttonPixels(QPushButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    // A new image's memory is undefined. Without this fill two pictures of the same button could
    // differ where it paints nothing, and the comparison of the waiting and the ready button would
    // prove nothing.
    image.fill(Qt::transparent);
    button.render(&image);
    return image;
}

TEST_P(HostWindowScreenshots, TheApprovalCardKeepsWholeButtonsAtEverySize)
{
    openScreen({1280, 720});
    auto phone = connectPhone();
    phone->pair(token(), "mob-9", GetParam() == AppLanguage::japanese ? "田中のスマホ" : "Kim's phone");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    settleEvents();
    QPushButton *approve = approvalButton("approveDevice");
    QPushButton *reject = approvalButton("rejectDevice");
    // This picture must be taken before armApproval(), as it is the waiting look that the ready
    // button is compared with.
    const QImage disarmed = buttonPixels(*approve);
    armApproval();
    EXPECT_NE(buttonPixels(*approve), disarmed) << "a waiting Approve must not look ready";

    const QFont themed = AppTheme::font(TextStyle::labelLarge);
    // One card stays open through all six sizes, so this tests how an open card follows a resize,
    // both growing and shrinking, and not only how it is first laid out.
    const QSize sizes[] = {{400, 300}, {640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1600, 1000}};
    for (const QSize size : sizes) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        window->resize(size);
        settleEvents();
        // Every size is checked, but only the smallest, the usual and the largest leave a picture.
        if (size == QSize(1280, 720) || size == QSize(1600, 1000) || size == QSize(400, 300))
            take(QStringLiteral("approval_") + name);
        for (QPushButton *button : {reject, approve}) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_GE(button->height(), 36);
            // A QFont is sized either in pixels or in points and reports -1 for the other, so
            // comparing both catches a difference whichever unit the theme uses.
            EXPECT_EQ(button->font().pixelSize(), themed.pixelSize());
            EXPECT_EQ(button->font().pointSizeF(), themed.pointSizeF());
            // Wide enough for its icon and its whole word: nothing of it is cut.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            // The button's place is mapped into the window, so a card that hangs over an edge
            // fails even when its own layout is whole.
            const QRect inWindow(button->mapTo(window.get(), QPoint()), button->size());
            EXPECT_TRUE(window->rect().contains(inWindow));
            EXPECT_TRUE(button->isVisibleTo(window.get()));
            if (GetParam() == AppLanguage::japanese)
                expectRealGlyphs(button->text(), button->font());
        }
    }
}

TEST_P(HostWindowScreenshots, TheApprovalCardWarnsOfATrustedARevokedAndAnUnencryptedRequest)
{
    openScreen({1280, 720});
    const bool japanese = GetParam() == AppLanguage::japanese;
    struct Row
    {
        // Names the row in failure messages and in its picture: "plain" gives
        // host_approval_plain_en.png in the English run.
        const char *picture;
        // Chooses the connection: true connects the phone without encryption.
        bool plain;
        std::string id;
        QString english; // what the note must say
        QString inJapanese;
    };
    // mob-1 and mob-4 are stored by SetUp() as trusted and revoked. mob-9 is unknown, so its row
    // rests on the plain connection alone.
    const Row rows[] = {
        {"trusted", false, "mob-1", QStringLiteral("already trusted"), QStringLiteral("すでに信頼されています")},
        {"revoked", false, "mob-4", QStringLiteral("was revoked"), QStringLiteral("取り消されています")},
        {"plain", true, "mob-9", QStringLiteral("not encrypted"), QStringLiteral("暗号化されていません")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.picture);
        auto phone = row.plain ? connectPlainPhone() : connectPhone();
        // Every row sends the same device name, so the notes can differ only through the id and
        // the kind of connection.
        phone->pair(token(), row.id, "Pixel 8");
        ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
        settleEvents();
        QLabel *notes = approvalLabel("approvalNotes");
        ASSERT_NE(notes, nullptr);
        EXPECT_TRUE(notes->isVisible());
        EXPECT_TRUE(notes->text().contains(japanese ? row.inJapanese : row.english)) << notes->text().toStdString();
        if (japanese)
            expectRealGlyphs(*notes);
        take(QStringLiteral("approval_") + QString::fromLatin1(row.picture));
        ASSERT_TRUE(closeAndSettle(*phone));
        // The card of this row must be gone before the next phone asks. Otherwise the next wait
        // would be met at once by the old card and the wrong notes would be read.
        ASSERT_TRUE(waitUntil([&] { return approvalCard() == nullptr; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HostWindowScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test
