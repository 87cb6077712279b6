// Every tab of the host window and the full-window deck at a small, a usual and a large window,
// in both languages: nothing scrolls sideways, no control or text is cut, and the grids use the
// room they have. A picture of each goes to build/screenshots/.

#include "app/app_fonts.h"
#include "app/elided_label.h"
#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_view.h"
#include "test_paths.h"

#include "features/host/presentation/deck/fullscreen_parts.h"
#include "features/host/presentation/profiles/profiles_fixture.h"
#include "support/home_tabs.h"
#include "support/language_param.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <tuple>

namespace bruneld::test {
namespace {

using SizeAndLanguage = std::tuple<QSize, AppLanguage>;

// Each test runs for every pair of window size and language. The parameter sets the size the
// window is opened at, the language, and the names of the pictures.
class HostWindowSizesTest : public ProfilesTabTest, public ::testing::WithParamInterface<SizeAndLanguage>
{
protected:
    void SetUp() override
    {
        loadAppFonts();
        // Language, devices and profiles are all set before hosting starts, so the first layout
        // already has the texts and rows that are measured.
        settings.setLanguage(language());
        const TimePoint now = timers.now();
        store.storedDevices = {Device{.id = "mob-1",
                                      .name = "Pixel 8",
                                      .presence = DevicePresence::connected,
                                      .trustLevel = TrustLevel::trusted,
                                      .networkLabel = "192.168.0.7",
                                      .lastSeenAt = now},
                               Device{.id = "mob-2",
                                      .name = "Old phone",
                                      .presence = DevicePresence::offline,
                                      .trustLevel = TrustLevel::revoked,
                                      .lastSeenAt = now}};
        // A deck of 3 by 5 cells with only five of its 15 slots filled, among them the first and
        // the last (0 and 14). Empty cells and both ends of the grid are therefore laid out too,
        // and one label is long enough to strain a narrow tile.
        Profile deck = profile("p1", 3, 5,
                               {{0, action("a", "Copy")},
                                {1, action("b", "Paste the clipboard")},
                                {4, action("c", "Mute")},
                                {10, action("d", "Next slide")},
                                {14, action("e", "Lock")}},
                               15);
        deck.isPrimary = true;
        useProfiles({deck, profile("p2", 2, 4, {}, 8)});
        startHosting(false);
    }

    QSize size() const { return std::get<0>(GetParam()); }
    AppLanguage language() const { return std::get<1>(GetParam()); }

    // Saves what the window shows now, for example as host_size_400x300_deck_en.png. A failed save
    // is reported without ending the test.
    void take(const QString &name)
    {
        // Unlike the tabs' own pictures elsewhere, a screen without a backdrop is accepted here,
        // and then there is nothing to freeze.
        if (screen->findChild<RichBackdrop *>())
            RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.35);
        settleEvents();
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        const QString file =
            folder
            + QStringLiteral("/host_size_%1x%2_%3_%4.png")
                  .arg(size().width())
                  .arg(size().height())
                  .arg(name, language() == AppLanguage::japanese ? QStringLiteral("ja") : QStringLiteral("en"));
        EXPECT_TRUE(window->grab().save(file));
    }

    // Gives the widget's rectangle in the ancestor's coordinates, so that widgets with different
    // parents can be compared. The second argument must really be an ancestor, as mapTo requires.
    static QRect rectIn(const QWidget *widget, const QWidget *ancestor)
    {
        return {widget->mapTo(ancestor, QPoint(0, 0)), widget->size()};
    }
    static bool isControl(const QWidget *widget)
    {
        // A QScrollBar is a QAbstractSlider, so it has to be turned away before the test for
        // sliders below. Otherwise a scroll area's own bars would be measured as controls.
        if (qobject_cast<const QScrollBar *>(widget))
            return false;
        return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
               || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
               || qobject_cast<const QAbstractSlider *>(widget);
    }
    // The part of the widget its ancestors leave on screen; a scroll area's viewport and what
    // holds it cut it only sideways, since the area scrolls up and down to the rest.
    static QRect shownPart(const QWidget *widget, const QWidget *top)
    {
        // Starts with the whole widget and cuts it by one ancestor after another. A button at x
        // 380 and 40 wide in a window 400 wide keeps 20 pixels, so it no longer equals its whole
        // rectangle.
        QRect shown = rectIn(widget, top);
        bool scrolls = false;
        for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            QRect room = rectIn(parent, top);
            // True from the viewport on, the widget whose parent is the scroll area, and it stays
            // true for every ancestor further out. Those would otherwise cut a row that is merely
            // scrolled out of view.
            scrolls = scrolls || qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
            if (scrolls) {
                // The ancestor's room is stretched just far enough to hold the widget's height, so
                // the intersection below can cut only the sides. With a viewport from 0 to 299 and
                // a button from 500 to 539, the bottom moves to 539 and the button keeps its full
                // height.
                room.setTop(std::min(room.top(), shown.top()));
                room.setBottom(std::max(room.bottom(), shown.bottom()));
            }
            shown &= room;
            // The top widget itself still cuts, because the loop stops only after its rectangle
            // has been applied.
            if (parent == top)
                break;
        }
        return shown;
    }

    // What a user would see cut or sideways-scrolled in what the window shows now.
    void expectNothingCut(const QString &where)
    {
        const std::string at =
            where.toStdString() + " at " + std::to_string(size().width()) + "x" + std::to_string(size().height());
        // The search goes through all levels below the window, so the contents of scroll areas and
        // cards are visited one by one in their own right.
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // isVisible() is false for a widget with a hidden ancestor, so pages that are not
            // shown are passed over. A widget without width or height has nothing to cut.
            if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
                continue;
            if (qobject_cast<ModalCard *>(widget->window()))
                continue;
            const std::string name = widget->metaObject()->className() + std::string(" ")
                                     + widget->objectName().toStdString() + " (" + at + ")";
            // The library's category chips are a row that scrolls sideways by design.
            if (widget->objectName() == QStringLiteral("libraryCategoryChips"))
                continue;
            if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
                // A horizontal range of 0 means the content fits the viewport's width. The area
                // itself is not measured further, as its children get their own turn in this loop.
                EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << name << " scrolls sideways";
                continue;
            }
            if (isControl(widget)) {
                // The whole rectangle must survive the cuts of all ancestors. Above and below it
                // may be lost only where a scroll area lets the user reach it.
                const QRect whole = rectIn(widget, window.get());
                EXPECT_EQ(shownPart(widget, window.get()), whole)
                    << name << " is cut: " << whole.x() << "," << whole.y() << " " << whole.width() << "x"
                    << whole.height();
                continue;
            }
            auto *label = qobject_cast<QLabel *>(widget);
            // Labels with no text have nothing to lose, and an ElidedLabel is exempt from the text
            // measurements.
            if (!label || label->text().isEmpty() || dynamic_cast<ElidedLabel *>(label))
                continue;
            if (label->wordWrap()) {
                // A wrapped label is judged by height: the lines its text needs at the present
                // width must fit, with one pixel allowed for rounding.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()) - 1)
                    << name << " has lines cut: \"" << label->text().toStdString() << "\"";
            } else {
                const QRect room = label->contentsRect();
                const int needed = label->fontMetrics().horizontalAdvance(label->text());
                // Rich text is left out because its tags would be measured as if they were
                // printed, making the needed width too large. For plain text the advance may pass
                // the room by one pixel.
                if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text())) {
                    EXPECT_LE(needed, room.width() + 1) << name << " is cut: \"" << label->text().toStdString() << "\"";
                }
            }
            // Only widths are compared, so a label cut from above or below is not reported here,
            // while one that runs past the side of its card is.
            EXPECT_EQ(shownPart(label, window.get()).width(), label->width())
                << name << " runs out of its card: \"" << label->text().toStdString() << "\"";
        }
    }
};

TEST_P(HostWindowSizesTest, EveryTabFitsWithoutSidewaysScrollOrCutControls)
{
    openScreen(size());
    const std::pair<int, const char *> tabs[] = {{HostHomeScreen::pairingTab, "pairing"},
                                                 {HostHomeScreen::profilesTab, "profiles"},
                                                 {HostHomeScreen::settingsTab, "settings"}};
    for (const auto &[index, name] : tabs) {
        openHostTab(screen, index);
        // The new tab's layout has to be finished before it is measured, or the rectangles would
        // be those of the previous state.
        settleEvents();
        expectNothingCut(QString::fromLatin1(name));
        take(QString::fromLatin1(name));
    }
}

TEST_P(HostWindowSizesTest, TheEditorsGridUsesTheRoomOfItsCard)
{
    openTab(size());
    settleEvents();
    const QScrollArea *page = grid().pageScroll();
    const QRect card = grid().rect();
    // The grid's area and the viewport are both mapped into the grid's widget, since the checks
    // below compare their middles.
    const QRect area = rectIn(grid().pageArea(), &grid().widget());
    const QRect room = rectIn(page->viewport(), &grid().widget());
    // Centred in the room it has, both ways, where it fits.
    if (area.width() <= room.width()) {
        EXPECT_NEAR(area.center().x(), room.center().x(), 2);
    }
    if (area.height() <= room.height()) {
        EXPECT_NEAR(area.center().y(), room.center().y(), 2);
    }
    // Only the largest window is asked to fill its card. The shorter side of the card sets the
    // limit: in a card of 900 by 700 the grid's longer side must reach 560.
    if (size() == QSize(1600, 1000)) {
        const int smaller = std::min(card.width(), card.height());
        EXPECT_GE(std::max(area.width(), area.height()), 0.8 * smaller)
            << "grid " << area.width() << "x" << area.height() << " in a card of " << card.width() << "x"
            << card.height();
        EXPECT_GT(grid().cellWidth(), 132) << "the tiles did not grow";
    }
}

TEST_P(HostWindowSizesTest, TheDeckShowsEveryTileWholeAndExitCoversNone)
{
    // Set before the screen is opened, so the window comes up with the deck and not with the tabs.
    settings.setDesktopFullscreen(true);
    openScreen(size());
    settleEvents();
    auto *deck = screen->findChild<DesktopFullscreenView *>();
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(deck->isVisible());
    const QList<DesktopDeckTile *> tiles = deck->findChildren<DesktopDeckTile *>();
    ASSERT_FALSE(tiles.isEmpty());
    // Exit and the tiles are both measured in the deck's coordinates, so their rectangles can be
    // tested against each other.
    const QRect exit = rectIn(fullscreenExitOf(deck), deck);
    int shown = 0;
    for (const DesktopDeckTile *tile : tiles) {
        // Hidden tiles are neither measured nor counted, so the total below speaks only of tiles
        // the user can see.
        if (!tile->isVisible())
            continue;
        ++shown;
        const QRect whole = rectIn(tile, deck);
        EXPECT_EQ(shownPart(tile, deck), whole)
            << "a tile is cut at " << whole.x() << "," << whole.y() << " " << whole.width() << "x" << whole.height();
        EXPECT_FALSE(whole.intersects(exit)) << "Exit covers the tile at " << whole.x() << "," << whole.y();
    }
    // 3 by 5 cells make 15 tiles although only five have an action, so empty cells must be shown
    // as well. The count also keeps the loop from passing with nothing checked.
    EXPECT_EQ(shown, 15);
    EXPECT_TRUE(deck->rect().contains(exit));
    if (size().width() >= 1600) {
        // A large window is filled by larger tiles with larger labels, not left as margins.
        const QRectF grid = DesktopFullscreenGridParts::geometry(*fullscreenGridOf(deck)).grid;
        EXPECT_GT(grid.width(), 0.8 * deck->width());
        // The label size is compared with that of a default-constructed size class, so any
        // enlargement passes and no exact size is fixed here. The list was asserted not to be
        // empty, so front() is valid.
        EXPECT_GT(DesktopDeckTileParts::sizeClass(*tiles.front()).labelFontSize, DeckTileSizeClass{}.labelFontSize);
    }
    expectNothingCut(QStringLiteral("deck"));
    take(QStringLiteral("deck"));
}

// Builds names such as 400x300_English. GoogleTest wants them unique and made of letters, digits
// and underscores, so a new size or language must still give a distinct name.
std::string sizeParamName(const ::testing::TestParamInfo<SizeAndLanguage> &info)
{
    const QSize size = std::get<0>(info.param);
    return std::to_string(size.width()) + "x" + std::to_string(size.height()) + "_"
           + (std::get<1>(info.param) == AppLanguage::japanese ? "Japanese" : "English");
}

// Three sizes by two languages make six runs of every test. A window of another size also needs a
// look at the size-specific checks, which name 1600 by 1000 or a width of at least 1600.
INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, HostWindowSizesTest,
                         ::testing::Combine(::testing::Values(QSize(400, 300), QSize(1024, 768), QSize(1600, 1000)),
                                            ::testing::Values(AppLanguage::english, AppLanguage::japanese)),
                         sizeParamName);

} // namespace
} // namespace bruneld::test
