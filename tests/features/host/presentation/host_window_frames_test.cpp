// What the host window repaints at rest: the backdrop's frames repaint the backdrop where no card
// covers it and nothing that lies on a card; the QR card's scan line repaints its own band alone.

#include "app/kept_picture_effect.h"
#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/host/presentation/pairing/pairing_tab.h"
#include "features/host/presentation/pairing/qr_card.h"
#include "features/host/presentation/pairing/qr_card_parts.h"

#include "features/host/presentation/host_screen_fixture.h"
#include "support/backdrop_frames.h"
#include "support/image_difference.h"

#include "shared/runtime/timer_source.h"
#include "support/named_child.h"

#include <QPaintEvent>
#include <QScreen>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace bruneld::test {
namespace {

// Every paint event of the application's widgets, with the region it asked for.
class FramePaints final : public QObject
{
public:
    FramePaints() { QCoreApplication::instance()->installEventFilter(this); }
    ~FramePaints() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::map<QWidget *, std::vector<QRegion>> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            paints[static_cast<QWidget *>(watched)].push_back(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

// The middle of every card shown over the backdrop, in its coordinates: the backdrop shows
// nowhere there. Not under a fade, which lets it show through.
std::vector<std::pair<QWidget *, QPoint>> cardMiddles(QWidget &backdrop)
{
    std::vector<std::pair<QWidget *, QPoint>> middles;
    for (QWidget *widget : backdrop.findChildren<QWidget *>()) {
        if (!coversBackdrop(*widget) || !widget->isVisible())
            continue;
        bool faded = false;
        for (QWidget *up = widget; up && up != &backdrop; up = up->parentWidget())
            faded = faded || (up->graphicsEffect() && !qobject_cast<KeptPictureEffect *>(up->graphicsEffect()));
        const QPoint middle = widget->rect().center();
        if (!faded && widget->visibleRegion().contains(middle))
            middles.emplace_back(widget, widget->mapTo(&backdrop, middle));
    }
    return middles;
}

QString nameOf(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

class HostWindowFramesTest : public HostScreenTest, public ::testing::WithParamInterface<int>
{};

TEST_P(HostWindowFramesTest, BackdropFramesRepaintOnlyWhatNoCardCovers)
{
    startHosting();
    openScreen({1280, 800});
    clickTab(GetParam());
    settleEvents();
    // Only the backdrop moves.
    if (auto *pairing = screen->findChild<PairingTab *>())
        QrCardParts::freezeScanLine(*namedChild<QrCard>(pairing, QStringLiteral("pairingQrCard")), 0.4);
    RichBackdrop &backdrop = *screen->findChild<RichBackdrop *>();
    ASSERT_TRUE(RichBackdropParts::isAnimating(backdrop));
    settleEvents();

    const QRegion uncovered = RichBackdropParts::uncoveredRegion(backdrop);
    ASSERT_FALSE(uncovered.isEmpty());
    // The cards take most of the window.
    qint64 uncoveredArea = 0;
    for (const QRect &rect : uncovered)
        uncoveredArea += qint64(rect.width()) * rect.height();
    EXPECT_LT(uncoveredArea, qint64(backdrop.width()) * backdrop.height() / 2);

    // What the first frames finish (a first layout, a fade) is not theirs to count.
    test::advanceWholeFrames(timers, backdrop, 2);
    FramePaints recorded;
    const std::uint64_t frames = RichBackdropParts::paintedFrames(backdrop),
                        wholeFrames = RichBackdropParts::wholeFrames(backdrop);
    test::advanceWholeFrames(timers, backdrop, 4);
    EXPECT_EQ(RichBackdropParts::wholeFrames(backdrop) - wholeFrames, std::uint64_t(4));
    EXPECT_GE(RichBackdropParts::paintedFrames(backdrop) - frames, std::uint64_t(4));
    ASSERT_TRUE(recorded.paints.contains(&backdrop));
    const auto middles = cardMiddles(backdrop);
    EXPECT_GE(middles.size(), std::size_t(2));
    for (const QRegion &region : recorded.paints[&backdrop]) {
        for (const auto &[card, middle] : middles)
            EXPECT_FALSE(region.contains(middle))
                << "the backdrop repainted the middle of " << nameOf(card).toStdString();
        EXPECT_TRUE((region - uncovered).isEmpty())
            << "the backdrop repainted " << (region - uncovered).boundingRect().width() << " x "
            << (region - uncovered).boundingRect().height() << " px under a card";
    }

    // Nothing else is repainted but where the backdrop shows: no card, nothing on one (a card's
    // rounded corner and what reaches into it show the backdrop).
    for (const auto &[widget, regions] : recorded.paints) {
        if (widget == &backdrop)
            continue;
        const QRegion open = uncovered.translated(-widget->mapTo(&backdrop, QPoint(0, 0)));
        for (const QRegion &region : regions)
            EXPECT_TRUE((region - open).isEmpty())
                << nameOf(widget).toStdString() << " was repainted " << (region - open).boundingRect().width() << " x "
                << (region - open).boundingRect().height() << " px under a card";
    }

    // What the window shows after those frames lies within a colour level or two of the window
    // drawn afresh at the same moment (groups kept as pictures as they are).
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
    const QImage fresh = window->grab().toImage().convertToFormat(shown.format());
    ASSERT_EQ(shown.size(), fresh.size());
    EXPECT_LE(largestDifference(shown, fresh), 2);
}

std::string framesTabName(const ::testing::TestParamInfo<int> &tab)
{
    const std::array<const char *, 3> names{"Pairing", "Profiles", "Settings"};
    return names[std::size_t(tab.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryTab, HostWindowFramesTest, ::testing::Values(0, 1, 2), framesTabName);

TEST_F(HostScreenTest, TheScanLineRepaintsItsBandAloneAndLooksAsTheCardDrawnWhole)
{
    startHosting();
    openScreen({1280, 800});
    settleEvents();
    RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.3);
    QrCard *card = namedChild<QrCard>(screen, QStringLiteral("pairingQrCard"));
    auto *band = card->findChild<QWidget *>(QStringLiteral("pairingQrScanLine"));
    ASSERT_NE(band, nullptr);
    ASSERT_TRUE(band->isVisible());
    ASSERT_TRUE(QrCardParts::isAnimating(*card));
    settleEvents();

    FramePaints recorded;
    const double progress = QrCardParts::scanProgress(*card);
    for (int i = 0; i < 10; ++i) {
        timers.advance(QrCardParts::frameInterval);
        QCoreApplication::processEvents();
    }
    EXPECT_NE(QrCardParts::scanProgress(*card), progress);
    ASSERT_TRUE(recorded.paints.contains(band));
    for (const auto &[widget, regions] : recorded.paints)
        EXPECT_EQ(widget, band) << nameOf(widget).toStdString() << " was repainted " << regions.size() << " times";

    // At every place of the line the window shows what the card shows drawing it itself.
    for (const double place : {0.0, 0.02, 0.5, 0.97, 1.0}) {
        QrCardParts::freezeScanLine(*card, place);
        band->show();
        settleEvents();
        const QImage split = window->grab().toImage();
        band->hide();
        settleEvents();
        const QImage whole = window->grab().toImage();
        EXPECT_EQ(split, whole) << "at " << place;
    }
}

// A repaint pass of the window costs about as much as what it paints: with the scan line and the
// backdrop both moving, the Pairing tab makes at most 25 a second, the backdrop's frames inside
// the scan line's.
TEST_F(HostScreenTest, ThePairingTabRepaintsAtMost25TimesASecond)
{
    startHosting();
    openScreen({1280, 800});
    settleEvents();
    QrCard *card = namedChild<QrCard>(screen, QStringLiteral("pairingQrCard"));
    RichBackdrop &backdrop = *screen->findChild<RichBackdrop *>();
    ASSERT_TRUE(QrCardParts::isAnimating(*card));
    ASSERT_TRUE(RichBackdropParts::isAnimating(backdrop));
    QCoreApplication::processEvents();

    class Passes final : public QObject
    {
    public:
        int count = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::UpdateRequest;
            return false;
        }
    } passes;
    window->installEventFilter(&passes);
    FramePaints recorded;
    const double backdropAt = RichBackdropParts::progress(backdrop);
    // Two seconds in steps finer than any frame interval: every due frame gets a pass of its own
    // unless it shares one.
    for (int ms = 0; ms < 2000; ms += 5) {
        timers.advance(std::chrono::milliseconds(5));
        QCoreApplication::processEvents();
    }
    window->removeEventFilter(&passes);
    auto *band = card->findChild<QWidget *>(QStringLiteral("pairingQrScanLine"));
    EXPECT_LE(passes.count, 51);
    EXPECT_GE(recorded.paints[band].size(), std::size_t(30));
    EXPECT_NE(RichBackdropParts::progress(backdrop), backdropAt);
    EXPECT_GE(recorded.paints[&backdrop].size(), std::size_t(5));
}

// Where the band would reach the card's rounded corners (a tiny card) the card draws the line.
TEST(QrCardTest, ATinyCardDrawsItsScanLineItself)
{
    ManualTimerSource timers;
    QWidget window;
    auto *card = new QrCard(timers, &window);
    card->setContent(QStringLiteral("QU-1234"), "bruneld://pair?token=abc");
    card->resize(QrCard::contentWidth, QrCard::contentHeight());
    window.show();
    auto *band = card->findChild<QWidget *>(QStringLiteral("pairingQrScanLine"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    card->resize(QrCard::contentWidth / 4, QrCard::contentHeight() / 4);
    EXPECT_FALSE(band->isVisible());
    QrCardParts::freezeScanLine(*card, 0.2);
    const QImage high = card->grab().toImage();
    QrCardParts::freezeScanLine(*card, 0.6);
    EXPECT_NE(card->grab().toImage(), high);
}

} // namespace
} // namespace bruneld::test
