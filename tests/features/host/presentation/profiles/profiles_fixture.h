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

#include <QMenu>

#include <chrono>

namespace bruneld::test {

using namespace std::chrono_literals;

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
        screen->setCurrentTab(HostHomeScreen::profilesTab);
        settle(20);
        tab = qobject_cast<ProfilesTab *>(screen->currentTabView());
        EXPECT_NE(tab, nullptr);
        return *tab;
    }

    ActionGrid &grid() const { return *tab->grid(); }
    GridTile *tile(int slot) const { return grid().tileForSlot(slot); }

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
        settle(10);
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
    using ProfilesTabTest::settle;
    using ProfilesTabTest::store;
    using ProfilesTabTest::stored;
    using ProfilesTabTest::tab;
    using ProfilesTabTest::tile;
    using ProfilesTabTest::timers;
    using ProfilesTabTest::useProfiles;
    using ProfilesTabTest::window;
    void TestBody() override {}
};

} // namespace bruneld::test
