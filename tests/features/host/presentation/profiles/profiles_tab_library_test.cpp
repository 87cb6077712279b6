// The action library as the Profiles tab hosts it: a double-click and a card dragged onto the
// grid both place the card's selected variant, as a fresh copy.

#include "features/host/presentation/action_editor/action_inspect_pane.h"
#include "features/host/presentation/action_editor/action_library.h"
#include "features/host/presentation/action_editor/action_library_card.h"

#include "features/host/presentation/profiles/profiles_fixture.h"

#include <QApplication>
#include <QLineEdit>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class ProfilesTabLibraryTest : public ProfilesTabTest
{
protected:
    ActionLibrary &library() const { return *tab->inspectPane()->library(); }
    ActionLibraryCard *card(const QString &title) const
    {
        for (ActionLibraryCard *each : library().cards())
            if (each->accessibleName() == title)
                return each;
        return nullptr;
    }
    void showOnly(const QString &query)
    {
        library().searchField()->clear();
        QTest::keyClicks(library().searchField(), query);
        settle(10);
    }
};

TEST_F(ProfilesTabLibraryTest, ADoubleClickAndADraggedCardPlaceTheSelectedVariant)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 15)});
    openTab();
    click(tile(4));
    timers.advance(300ms);
    settle(20);
    ASSERT_EQ(tab->paneKey(), QStringLiteral("inspect"));
    showOnly(QStringLiteral("hotkey"));
    ActionLibraryCard *hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    const ActionDefinition chosen = hotkeys->selectedTemplate();

    QTest::mouseDClick(hotkeys, Qt::LeftButton, {}, QPoint(20, 20));
    settle(20);
    const ActionDefinition placed = stored("p1").actions[4];
    EXPECT_EQ(placed.id.rfind("action-", 0), 0u) << placed.id;
    EXPECT_EQ(placed.label, chosen.label);
    EXPECT_EQ(placed.kind, chosen.kind);
    EXPECT_EQ(placed.payload, chosen.payload);
    EXPECT_EQ(tab->selectedSlot(), 4);

    // Back to the library with an empty slot selected, then a card dragged onto slot 7.
    timers.advance(300ms);
    click(tile(7));
    timers.advance(300ms);
    settle(20);
    ASSERT_EQ(tab->paneKey(), QStringLiteral("inspect"));
    timers.advance(300ms);
    settle(20);
    showOnly(QStringLiteral("hotkey"));
    hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    const QPoint grab(30, 30);
    QTest::mousePress(hotkeys, Qt::LeftButton, {}, grab);
    QTest::mouseMove(hotkeys, grab + QPoint(QApplication::startDragDistance() + 6, 0));
    GridTile *target = tile(7);
    QTest::mouseMove(target, target->rect().center());
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
    settle(20);
    const ActionDefinition dropped = stored("p1").actions[7];
    EXPECT_EQ(dropped.id.rfind("action-", 0), 0u) << dropped.id;
    EXPECT_EQ(dropped.label, chosen.label);
    EXPECT_EQ(dropped.payload, chosen.payload);
    EXPECT_NE(dropped.id, placed.id);
}

TEST_F(ProfilesTabLibraryTest, RefreshesKeepTheCardsAndALanguageChangeRetitlesThem)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}}, 15)});
    openTab();
    ASSERT_EQ(tab->paneKey(), QStringLiteral("inspect"));
    ActionLibraryCard *hotkeys = card(QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    tab->showSnapshot(host->toSnapshot());
    EXPECT_EQ(card(QStringLiteral("Hotkeys")), hotkeys) << "a refresh that changed nothing keeps the card";

    settings.setLanguage(AppLanguage::japanese);
    settle(20);
    EXPECT_EQ(library().searchField()->placeholderText(), QStringLiteral("アクションを検索"));
    EXPECT_EQ(card(QStringLiteral("Hotkeys")), hotkeys) << "the same profiles keep the cards in either language";
}

} // namespace
} // namespace bruneld::test
