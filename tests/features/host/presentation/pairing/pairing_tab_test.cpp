/*
 * Checks the pairing tab and its QR card, largely by grabbing the widget and reading the code back
 * from the pixels, to be compared with the host's pairing session. Tab tests start hosting before
 * they look at a tab, while the card tests make single cards on a clock moved by hand. The scan
 * line is part of the picture, so it is frozen before a grab that must match exactly. A card that
 * is to sweep by itself is first shown and exposed, because the sweep starts only on screen.
 */
#include "features/host/presentation/pairing/pairing_tab.h"
#include "features/host/presentation/pairing/qr_card_parts.h"

#include "features/host/presentation/pairing/qr_card.h"
#include "features/host/presentation/pairing/qr_code_image.h"
#include "features/host/presentation/window/section_header.h"

#include "features/host/presentation/host_screen_fixture.h"
#include "support/home_tabs.h"
#include "support/qr_decode.h"

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

TEST(QrCodeImage, DecodesBackToTheText)
{
    // One letter, a JSON text with characters beyond ASCII, and 600 letters: the image has to
    // carry the bytes unchanged at very different lengths.
    for (const std::string &text :
         {std::string("x"), std::string(R"({"v":1,"hostName":"デスク"})"), std::string(600, 'a')}) {
        // The first 20 bytes are enough to tell the cases apart without printing 600 letters.
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_EQ(decodeQrCode(qrCodeImage(text, 4)), text);
    }
}

class PairingTabTest : public HostScreenTest
{
protected:
    // The cast gives null while the view on show is some other tab, so a test that goes on to use
    // the pointer relies on Pairing being the open one.
    PairingTab *pairingTab() const { return qobject_cast<PairingTab *>(hostTabView(screen)); }
};

TEST_F(PairingTabTest, TheQrSquareDecodesAndFollowsARenewalInPlace)
{
    startHosting();
    openScreen();
    PairingTab *tab = pairingTab();
    ASSERT_NE(tab, nullptr);
    QrCard *card = namedChild<QrCard>(tab, QStringLiteral("pairingQrCard"));
    EXPECT_EQ(QrCardParts::code(*card).toStdString(), pairingSession(*host).code);
    // With the line stopped, whether the grab decodes no longer depends on where the sweep happens
    // to be.
    QrCardParts::freezeScanLine(*card, 0.0);
    EXPECT_EQ(decodeQrCode(card->grab().toImage()), pairingSession(*host).qrData());

    // The running sweep: it moves on the scope's clock, and the code still reads at most places.
    QrCard fresh(timers);
    fresh.setContent("QU-TEST", pairingSession(*host).qrData());
    fresh.resize(400, 400);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    QCoreApplication::processEvents(); // the sweep starts once the card is on screen
    timers.advance(600ms);
    EXPECT_GT(QrCardParts::scanProgress(fresh), 0.0);
    EXPECT_LT(QrCardParts::scanProgress(fresh), 1.0);
    int readable = 0;
    for (int i = 0; i < 6; ++i) {
        // Looks at six places of the sweep, from 1000 ms to 3000 ms after its start. Each grab
        // that decodes adds one to the count.
        timers.advance(400ms);
        readable += decodeQrCode(fresh.grab().toImage()).has_value();
    }
    EXPECT_GE(readable, 3) << "a few grabs find the code readable while the line crosses it";

    // Read before the freeze and the renewal, to be compared with the running time at the end: a
    // card that was replaced or restarted would have begun again from 0.
    const auto runningBefore = QrCardParts::runningTime(*namedChild<QrCard>(tab, QStringLiteral("pairingQrCard")));
    const std::string oldData = pairingSession(*host).qrData();
    card = namedChild<QrCard>(tab, QStringLiteral("pairingQrCard"));
    QrCardParts::freezeScanLine(*card, 0.0);
    // 1860 s is the 1800 s of the session and 60 s more.
    timers.advance(1860s); // past the session's 30 minutes and the next expiry check
    // Without this a renewal that never came would go unnoticed, as the card would still match the
    // old session.
    ASSERT_NE(pairingSession(*host).qrData(), oldData);
    settleEvents();
    EXPECT_EQ(pairingTab(), tab) << "updated in place";
    // The same pointer as before: the renewal must change the card's content and not replace the
    // widget.
    EXPECT_EQ(namedChild<QrCard>(tab, QStringLiteral("pairingQrCard")), card);
    EXPECT_EQ(QrCardParts::code(*card).toStdString(), pairingSession(*host).code);
    EXPECT_EQ(decodeQrCode(card->grab().toImage()), pairingSession(*host).qrData());
    EXPECT_GE(QrCardParts::runningTime(*card), runningBefore);
}

TEST_F(PairingTabTest, TheSweepKeepsItsPhaseAcrossARenewal)
{
    startHosting();
    openScreen();
    QrCard *card = namedChild<QrCard>(pairingTab(), QStringLiteral("pairingQrCard"));
    timers.advance(1000ms);
    const auto before = QrCardParts::runningTime(*card);
    EXPECT_GT(before.count(), 900);
    timers.advance(1860s);
    settleEvents();
    // The 1860 s just passed have to show up almost whole in the running time. Had the sweep begun
    // again at the renewal, it would read far less.
    EXPECT_GE(QrCardParts::runningTime(*card), before + 1800s) << "the animation was not restarted";
    EXPECT_TRUE(QrCardParts::isAnimating(*card));

    // Left and shown again, Pairing starts afresh.
    clickTab(HostHomeScreen::settingsTab);
    // Going to another tab and back is the one case here where the running time does return to 0.
    clickTab(HostHomeScreen::pairingTab);
    EXPECT_EQ(QrCardParts::runningTime(*namedChild<QrCard>(pairingTab(), QStringLiteral("pairingQrCard"))).count(), 0);
}

TEST(QrCardTest, AnEmptyTextShowsTheSixteenSquarePlaceholder)
{
    ManualTimerSource timers;
    QrCard card(timers);
    card.setContent("", "");
    // At its natural size the card is drawn unscaled, so the placeholder's squares can be counted
    // in whole pixels of 28 x 28.
    card.resize(QrCard::contentWidth, QrCard::contentHeight());
    card.show();
    QrCardParts::freezeScanLine(card, 0.0);
    const QImage picture = card.grab().toImage();
    EXPECT_FALSE(decodeQrCode(picture));
    // Eight dark 28 x 28 squares inside the light square.
    const QRect square = QrCardParts::squareRect(card).toAlignedRect().adjusted(14, 14, -14, -14);
    // Counts the dark pixels of the light square's inner part. The border of 14 on each side is
    // left out.
    int dark = 0;
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 64;
    // Eight squares make 6272 pixels. The tolerance of 896 is 4 x 28 for each square, about one
    // pixel along each of its sides, which leaves room for softened edges.
    EXPECT_NEAR(dark, 8 * 28 * 28, 8 * 28 * 4);

    timers.advance(1200ms);
    EXPECT_DOUBLE_EQ(QrCardParts::scanProgress(card), 0.0) << "frozen";
    // This card is never given any content, so the sweep must not depend on having a code.
    QrCard running(timers);
    running.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running));
    QCoreApplication::processEvents();
    timers.advance(1200ms);
    EXPECT_NEAR(QrCardParts::scanProgress(running), 0.5, 0.05) << "the line still runs without a code";
}

// The card is kept as a picture between frames of its scan line: a new code, text or size
// shows as on a card that has just been made.
TEST(QrCardTest, ItsKeptPictureFollowsCodeTextAndSize)
{
    ManualTimerSource timers;
    // The picture to compare with: a new card that gets its content, size and line before its only
    // grab, so it can hold nothing left from an earlier state.
    const auto drawn = [&](const QString &code, const std::string &data, QSize size, double line) {
        QrCard card(timers);
        card.setContent(code, data);
        card.resize(size);
        QrCardParts::freezeScanLine(card, line);
        return card.grab().toImage();
    };
    QrCard card(timers);
    card.setContent("QU-AAAA", "first payload");
    card.resize(QrCard::contentWidth, QrCard::contentHeight());
    QrCardParts::freezeScanLine(card, 0.3);
    // The first grab gives the card a picture to keep. The changes that follow then show whether
    // that picture is made anew when it has to be.
    EXPECT_EQ(card.grab().toImage(), drawn("QU-AAAA", "first payload", card.size(), 0.3));

    // Only the payload changes and the printed code stays, so a check of the code text alone would
    // leave the old QR square standing.
    card.setContent("QU-AAAA", "second payload");
    EXPECT_EQ(card.grab().toImage(), drawn("QU-AAAA", "second payload", card.size(), 0.3));
    card.setContent("QU-BBBB", "second payload");
    QrCardParts::freezeScanLine(card, 0.7);
    EXPECT_EQ(card.grab().toImage(), drawn("QU-BBBB", "second payload", card.size(), 0.7));
    card.resize(200, 260);
    EXPECT_EQ(card.grab().toImage(), drawn("QU-BBBB", "second payload", QSize(200, 260), 0.7));
}

// The scan line's frames: placed on quarters of a device pixel, drawn again once the bar has
// moved a device pixel or more.
TEST(QrCardTest, TheBarIsDrawnAgainOnceItMovedADevicePixel)
{
    // The expected place is top times ratio, rounded to a quarter and divided by the ratio again.
    // At ratio 1, 10.13 goes to 10.25, as 40.52 quarters round to 41. At ratio 2, 10.1 is 20.2
    // device pixels, which round to 20.25 and give 10.125.
    struct Case
    {
        double top, ratio, placed;
    };
    for (const Case &c : {Case{10.0, 1, 10.0}, Case{10.1, 1, 10.0}, Case{10.13, 1, 10.25}, Case{10.6, 1, 10.5},
                          Case{10.9, 1, 11.0}, Case{10.1, 2, 10.125}, Case{10.2, 2, 10.25}, Case{-1.05, 1, -1.0}})
        EXPECT_DOUBLE_EQ(scanline::placedTop(c.top, c.ratio), c.placed) << c.top << " at " << c.ratio;

    // The distance counts in device pixels and in both directions. From 10 to 10.5 is half a pixel
    // at ratio 1 but a full one at ratio 2, so only the latter is drawn again.
    struct Move
    {
        double shown, top, ratio;
        bool redraws;
    };
    for (const Move &m :
         {Move{10, 10, 1, false}, Move{10, 10.75, 1, false}, Move{10, 11, 1, true}, Move{10, 9.25, 1, false},
          Move{10, 9, 1, true}, Move{10, 15.25, 1, true}, Move{10, 10.5, 2, true}, Move{10, 10.25, 2, false}})
        EXPECT_EQ(scanline::redraws(m.shown, m.top, m.ratio), m.redraws)
            << m.shown << " to " << m.top << " at " << m.ratio;
}

TEST(QrCardTest, ScaledDownToFitNeverUp)
{
    ManualTimerSource timers;
    QrCard card(timers);
    card.resize(1000, 1000);
    EXPECT_DOUBLE_EQ(QrCardParts::scale(card), 1.0);
    EXPECT_EQ(QrCardParts::squareRect(card).width(), QrCardParts::squareSize);
    // The height is ample, so the width alone decides the scale.
    card.resize(152, 1000);
    EXPECT_DOUBLE_EQ(QrCardParts::scale(card), 0.5);
}

TEST_F(PairingTabTest, ContentSizes)
{
    struct Row
    {
        QSize content;
        bool header, instructions;
        int margin;
    };
    // The last two rows each cut one side, to 800 wide or to 500 high. Either is enough to drop
    // the header and to bring the margin from 24 down to 16.
    const std::vector<Row> rows{{{1000, 700}, true, true, 24},
                                {{900, 600}, true, false, 24},
                                {{800, 600}, false, false, 16},
                                {{1000, 500}, false, false, 16}};
    startHosting();
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.content.width()) + "x" + std::to_string(row.content.height()));
        // A new tab for each size, so that no layout is carried over from the row before.
        PairingTab tab(scope);
        tab.showSnapshot(host->toSnapshot());
        tab.resize(row.content);
        tab.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab));
        settleEvents();
        EXPECT_EQ(namedChild(&tab, QStringLiteral("pairingHeader"))->isVisible(), row.header);
        EXPECT_EQ(namedChild(&tab, QStringLiteral("pairingInstructions"))->isVisible(), row.instructions);
        const QRect card = namedChild<QrCard>(&tab, QStringLiteral("pairingQrCard"))->geometry();
        // The margin is measured at the topmost widget, which is the header where it shows and
        // otherwise the card.
        EXPECT_EQ(row.header ? namedChild(&tab, QStringLiteral("pairingHeader"))->geometry().top() : card.top(),
                  row.margin);
        if (row.instructions) {
            // Side by side, 6 : 4.
            const QRect instructions = namedChild(&tab, QStringLiteral("pairingInstructions"))->geometry();
            EXPECT_GT(instructions.left(), card.right());
            // 6 : 4 is a ratio of 1.5; the tolerance takes up rounding to whole pixels.
            EXPECT_NEAR(double(card.width()) / instructions.width(), 1.5, 0.05);
        }
    }
}

} // namespace
} // namespace bruneld::test
