#pragma once

// The Profiles tab in the host window over the scripted host state, with profiles of the test's
// own stored in the in-memory store, on the manual clock.

#include "features/host/presentation/profiles/action_grid.h"
#include "features/host/presentation/profiles/grid_tile.h"
#include "features/host/presentation/profiles/profile_top_bar.h"
#include "features/host/presentation/profiles/profiles_tab.h"
#include "features/host/presentation/profiles/tile_drag_controller.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/view_models/slot_grid.h"

#include "features/host/presentation/host_screen_fixture.h"

#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/profiles/grid_page_bar.h"
#include "features/host/presentation/profiles/grid_stepper.h"
#include "support/home_tabs.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace bruneld::test {

using namespace std::chrono_literals;

// A rows or columns stepper as a user reads it: its two buttons and its text.
struct StepperOnScreen
{
    GridStepper *widget = nullptr;

    QToolButton *button(const char *suffix) const
    {
        auto *found = widget ? widget->findChild<QToolButton *>(widget->objectName() + QLatin1String(suffix)) : nullptr;
        EXPECT_NE(found, nullptr) << "no " << suffix << " button";
        return found;
    }
    QToolButton *minusButton() const { return button("Minus"); }
    QToolButton *plusButton() const { return button("Plus"); }
    QString text() const
    {
        auto *label = widget ? widget->findChild<QLabel *>() : nullptr;
        EXPECT_NE(label, nullptr) << "a stepper without its text";
        return label ? label->text() : QString();
    }
};

// The page bar under the grid as a user reads it: its buttons and one chip per page.
struct PageBarOnScreen
{
    GridPageBar *widget = nullptr;

    template <typename T>
    T *part(const QString &name) const
    {
        T *found = widget ? widget->findChild<T *>(name) : nullptr;
        EXPECT_NE(found, nullptr) << "no " << name.toStdString();
        return found;
    }
    QToolButton *previousButton() const { return part<QToolButton>(QStringLiteral("previousPage")); }
    QToolButton *nextButton() const { return part<QToolButton>(QStringLiteral("nextPage")); }
    QPushButton *addButton() const { return part<QPushButton>(QStringLiteral("addPage")); }
    QPushButton *deleteButton() const { return part<QPushButton>(QStringLiteral("deletePage")); }
    // The chip of that page, counted from 0.
    QPushButton *chip(int page) const { return part<QPushButton>(QStringLiteral("page-chip-%1").arg(page + 1)); }
    int chipCount() const
    {
        return int(widget->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^page-chip-\\d+$"))).size());
    }
};

// The action grid as a user reads it: its controls by object name, its tiles by what they show.
class GridOnScreen
{
public:
    explicit GridOnScreen(ActionGrid *grid) : m_grid(grid) { EXPECT_NE(grid, nullptr) << "no action grid"; }

    ActionGrid &widget() const { return *m_grid; }
    int height() const { return m_grid->height(); }
    QSize size() const { return m_grid->size(); }
    QRect rect() const { return m_grid->rect(); }

    template <typename T = QWidget>
    T *part(const QString &name) const
    {
        T *found = m_grid->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << "no " << name.toStdString();
        return found;
    }
    StepperOnScreen rowsStepper() const { return {part<GridStepper>(QStringLiteral("rowsStepper"))}; }
    StepperOnScreen columnsStepper() const { return {part<GridStepper>(QStringLiteral("columnsStepper"))}; }
    QToolButton *autoPackButton() const { return part<QToolButton>(QStringLiteral("auto-pack-grid")); }
    QPushButton *expandToggle() const { return part<QPushButton>(QStringLiteral("expandModeToggle")); }
    QPushButton *tapPreviewToggle() const { return part<QPushButton>(QStringLiteral("tap-preview-toggle")); }
    QToolButton *profileBarToggle() const { return part<QToolButton>(QStringLiteral("profile-bar-toggle")); }
    QToolButton *fullscreenToggle() const { return part<QToolButton>(QStringLiteral("fullscreen-toggle")); }
    QScrollArea *pageScroll() const { return part<QScrollArea>(QStringLiteral("gridPageView")); }
    QWidget *pageArea() const { return part(QStringLiteral("gridPageArea")); }
    PageBarOnScreen pageBar() const { return {part<GridPageBar>(QStringLiteral("gridPageBar"))}; }
    // One of "expandRight", "shrinkWidth", "expandDown" and "shrinkHeight".
    QToolButton *expandButton(const char *name) const { return part<QToolButton>(QLatin1String(name)); }
    // The toggle's green "Tap Preview" (its text otherwise ends in "Off").
    bool tapPreview() const { return !tapPreviewToggle()->text().endsWith(QStringLiteral("Off")); }

    // The tile menu on screen, if one is open.
    QMenu *openMenu() const
    {
        for (QMenu *menu : m_grid->findChildren<QMenu *>(QStringLiteral("tileMenu")))
            if (menu->isVisible())
                return menu;
        return nullptr;
    }

    // Every tile widget of the page, one per cell in cell order, those under a spanned tile too.
    std::vector<GridTile *> cells() const
    {
        std::vector<GridTile *> result;
        for (GridTile *tile : pageArea()->findChildren<GridTile *>(Qt::FindDirectChildrenOnly))
            result.push_back(tile);
        return result;
    }
    GridTile *tileAtCell(int cell) const
    {
        const std::vector<GridTile *> all = cells();
        return cell >= 0 && cell < int(all.size()) ? all[std::size_t(cell)] : nullptr;
    }
    // The tiles drawn now.
    std::vector<GridTile *> shownTiles() const
    {
        std::vector<GridTile *> result;
        for (GridTile *tile : cells())
            if (tile->isVisibleTo(pageArea()))
                result.push_back(tile);
        return result;
    }
    GridTile *tileForSlot(int slot) const
    {
        for (GridTile *tile : shownTiles())
            if (tile->inputs().slot == slot)
                return tile;
        return nullptr;
    }
    std::optional<int> selectedSlot() const
    {
        return slotWhere([](GridTile *t) { return t->inputs().selected; });
    }
    std::optional<int> dragSourceSlot() const
    {
        return slotWhere([](GridTile *tile) { return tile->inputs().dragSource; });
    }
    // Each shown tile's picture by slot: a drop's hover shows as the tile's green frame.
    std::map<int, QImage> tilePictures() const
    {
        std::map<int, QImage> pictures;
        for (GridTile *tile : shownTiles())
            pictures[tile->inputs().slot] = tile->grab().toImage();
        return pictures;
    }
    std::vector<int> slotsChangedSince(const std::map<int, QImage> &before) const
    {
        std::vector<int> changed;
        for (const auto &[slot, picture] : tilePictures())
            if (!before.contains(slot) || before.at(slot) != picture)
                changed.push_back(slot);
        return changed;
    }

    // The page bar's checked chip.
    int shownPage() const
    {
        for (int page = 0; page < pageCount(); ++page)
            if (pageBar().chip(page)->isChecked())
                return page;
        ADD_FAILURE() << "no page chip is checked";
        return -1;
    }
    int pageCount() const { return pageBar().chipCount(); }
    // Without a profile the grid offers no page to add.
    bool hasProfile() const { return pageBar().addButton()->isEnabled(); }

    // The width of a drawn tile of one cell.
    int cellWidth() const
    {
        for (GridTile *tile : shownTiles())
            if (tile->inputs().action.columnSpan() == 1 && tile->inputs().action.rowSpan() == 1)
                return tile->width();
        ADD_FAILURE() << "no tile of one cell";
        return 0;
    }

private:
    template <typename Predicate>
    std::optional<int> slotWhere(Predicate predicate) const
    {
        for (GridTile *tile : shownTiles())
            if (predicate(tile))
                return tile->inputs().slot;
        return std::nullopt;
    }
    ActionGrid *m_grid;
};

class ProfilesTabTest : public HostScreenTest
{
protected:
    static ActionDefinition action(const std::string &id, const std::string &label,
                                   ActionKind kind = ActionKind::keystroke, Json payload = {{"value", "ctrl+c"}})
    {
        return ActionDefinition{.id = id, .label = label, .kind = kind, .iconCodePoint = 0xE8B8, .payload = payload};
    }
    static ActionDefinition spanned(const ActionDefinition &base, int columns, int rows)
    {
        return base.copyWithSpan(columns, rows);
    }
    // A profile whose list is the given slots, padded with placeholders to `length`.
    static Profile profile(const std::string &id, int rows, int columns, std::map<int, ActionDefinition> slots,
                           int length = 0)
    {
        Profile result{.id = id, .name = "Deck " + id, .gridRows = rows, .gridColumns = columns};
        int size = length;
        for (const auto &[slot, _] : slots)
            size = std::max(size, slot + 1);
        for (int i = 0; i < size; ++i)
            result.actions.push_back(slots.contains(i) ? slots.at(i) : buildEmptyActionSlot(i));
        return result;
    }

    void useProfiles(std::vector<Profile> profiles)
    {
        store.storedProfiles = std::move(profiles);
        runTask(host->initPersistence(store));
    }

    ProfilesTab &openTab(QSize size = {1500, 960})
    {
        openScreen(size);
        openHostTab(screen, HostHomeScreen::profilesTab);
        settleEvents();
        tab = qobject_cast<ProfilesTab *>(hostTabView(screen));
        EXPECT_NE(tab, nullptr);
        return *tab;
    }

    GridOnScreen grid() const { return GridOnScreen(tab->findChild<ActionGrid *>(QStringLiteral("actionGrid"))); }
    GridTile *tile(int slot) const { return grid().tileForSlot(slot); }
    static QToolButton *menuButtonOf(const GridTile *tile)
    {
        return namedChild<QToolButton>(tile, QStringLiteral("tileMenuButton"));
    }

    // The parts of the tab, by object name.
    ProfileTopBar *topBar() const { return tab->findChild<ProfileTopBar *>(QStringLiteral("profileTopBar")); }
    ActionInspector *inspector() const { return tab->findChild<ActionInspector *>(QStringLiteral("settings")); }
    ActionInspectPane *inspectPane() const { return tab->findChild<ActionInspectPane *>(QStringLiteral("inspect")); }
    QWidget *sidePane() const { return tab->findChild<QWidget *>(QStringLiteral("profilesSidePane")); }
    // "settings" (the inspector) or "inspect" (the library): the pane the side shows, or the one
    // it cross-fades to.
    QString paneKey() const
    {
        for (const QString &key : {QStringLiteral("settings"), QStringLiteral("inspect")})
            if (auto *fading = sidePane()->findChild<QWidget *>(key + QStringLiteral("FadingIn")))
                if (fading->isVisibleTo(sidePane()))
                    return key;
        if (inspector()->isVisibleTo(sidePane()))
            return QStringLiteral("settings");
        return inspectPane()->isVisibleTo(sidePane()) ? QStringLiteral("inspect") : QString();
    }
    // How much of the pane shows: its picture's opacity while the side pane cross-fades, else
    // all or nothing.
    double paneOpacity(QWidget *pane) const
    {
        for (const QString &way : {QStringLiteral("FadingIn"), QStringLiteral("FadingOut")})
            if (auto *picture = sidePane()->findChild<QWidget *>(pane->objectName() + way))
                if (picture->isVisibleTo(sidePane())) {
                    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(picture->graphicsEffect());
                    EXPECT_NE(fade, nullptr) << "a pane's picture without its fade";
                    return fade && fade->isEnabled() ? fade->opacity() : 1.0;
                }
        return pane->isVisibleTo(sidePane()) ? 1.0 : 0.0;
    }
    bool paneFading() const
    {
        auto *fade = sidePane()->findChild<QWidget *>(QStringLiteral("paneFade"));
        EXPECT_NE(fade, nullptr) << "no pane fade";
        return fade && fade->isVisibleTo(sidePane());
    }
    // The selected slot as the side pane shows it: the inspector edits it, the library places
    // into it (the tile may be on another page).
    std::optional<int> selectedSlot() const
    {
        return paneKey() == QStringLiteral("settings") ? inspector()->inputs().selectedSlotIndex
                                                       : inspectPane()->inputs().selectedSlot;
    }
    int pageIndex() const { return grid().shownPage(); }
    bool showsProfileBar() const { return topBar()->isVisibleTo(tab); }
    // The host's profile that the tab names as selected.
    std::optional<Profile> shownProfile() const
    {
        if (tab->selectedProfileId())
            for (const Profile &candidate : host->profiles())
                if (candidate.id == *tab->selectedProfileId())
                    return candidate;
        return std::nullopt;
    }

    static void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, button, {}, widget->rect().center());
    }

    Profile stored(const std::string &id) const
    {
        for (const Profile &candidate : host->profiles())
            if (candidate.id == id)
                return candidate;
        ADD_FAILURE() << "no profile " << id;
        return {};
    }
    static std::vector<std::string> ids(const Profile &profile)
    {
        std::vector<std::string> result;
        for (const ActionDefinition &slot : profile.actions)
            result.push_back(slot.id);
        return result;
    }

    QString barText() const
    {
        MessageBar *bar = MessageBar::current(window.get());
        return bar ? bar->text() : QString();
    }
    MessageBar::Kind barKind() const { return MessageBar::current(window.get())->kind(); }

    // Holds the tile down for the long press, then moves onto `target` and lets go there.
    void dragTile(int fromSlot, QWidget *target)
    {
        GridTile *source = tile(fromSlot);
        ASSERT_NE(source, nullptr);
        QTest::mousePress(source, Qt::LeftButton, {}, source->rect().center());
        timers.advance(GridTile::longPressDelay);
        ASSERT_TRUE(TileDragController::of(source).isDragging());
        QTest::mouseMove(target, target->rect().center());
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
        settleEvents();
    }

    QAction *menuEntry(QMenu *menu, const QString &text) const
    {
        if (!menu)
            return nullptr;
        for (QAction *entry : menu->actions())
            if (entry->text() == text)
                return entry;
        return nullptr;
    }
    QStringList menuTexts(QMenu *menu) const
    {
        QStringList texts;
        for (QAction *entry : menu->actions())
            texts << (entry->isSeparator() ? QStringLiteral("---") : entry->text());
        return texts;
    }

    ProfilesTab *tab = nullptr;
};

} // namespace bruneld::test

namespace bruneld::test {

// A second window with a host state of its own, for table rows that each need a fresh start.
struct FreshHostScreen final : ProfilesTabTest
{
    using ProfilesTabTest::click;
    using ProfilesTabTest::grid;
    using ProfilesTabTest::host;
    using ProfilesTabTest::openTab;
    using ProfilesTabTest::pageIndex;
    using ProfilesTabTest::paneKey;
    using ProfilesTabTest::selectedSlot;
    using ProfilesTabTest::settleEvents;
    using ProfilesTabTest::store;
    using ProfilesTabTest::stored;
    using ProfilesTabTest::tab;
    using ProfilesTabTest::tile;
    using ProfilesTabTest::timers;
    using ProfilesTabTest::topBar;
    using ProfilesTabTest::useProfiles;
    using ProfilesTabTest::window;
    void TestBody() override {}
};

} // namespace bruneld::test
