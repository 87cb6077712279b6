// The profile selector's menu across successive inputs: it keeps its entries between refreshes,
// so every row starts from the menu the row before left.

#include "features/host/presentation/profiles/profile_top_bar.h"

#include "features/host/presentation/profiles/top_bar_parts.h"
#include "state/app_state_scope.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace bruneld {
namespace {

using test::selectorMenuOf;

// The action count and update time are fixed, so previews differ only in id, name and active flag.
ProfilePreview preview(const std::string &id, const std::string &name, bool active = false)
{
    return ProfilePreview{.id = id, .name = name, .actionCount = 0, .updatedAt = {}, .isActive = active};
}

// Each entry's text, with " *" when it shows the active star and " (off)" when disabled.
QStringList entries(QMenu *menu)
{
    QStringList texts;
    // The star needs both an icon and leave to show it in the menu, so an icon that is set but
    // hidden reads as no star.
    for (QAction *entry : menu->actions())
        texts << entry->text() + (entry->isIconVisibleInMenu() && !entry->icon().isNull() ? QStringLiteral(" *") : "")
                     + (entry->isEnabled() ? "" : QStringLiteral(" (off)"));
    return texts;
}

TEST(ProfileTopBarTest, TheSelectorMenuListsTheOtherProfilesAfterEveryChange)
{
    AppStateScope scope{nullptr};
    ProfileTopBar bar(scope);
    std::vector<std::string> chosen;
    // Both arguments are taken by value, so `three` can be passed again and again while each row
    // owns its copy. Every set of inputs made here records into the same `chosen`.
    const auto inputs = [&](std::vector<ProfilePreview> profiles, std::optional<std::string> selected) {
        ProfileTopBar::Inputs shown;
        shown.profiles = std::move(profiles);
        shown.selectedProfileId = std::move(selected);
        shown.onSelectProfile = [&](const std::string &id) { chosen.push_back(id); };
        return shown;
    };
    const std::vector<ProfilePreview> three{preview("a", "Alpha", true), preview("b", "Beta"), preview("c", "Gamma")};
    struct Row
    {
        const char *name;
        ProfileTopBar::Inputs inputs;
        QStringList expected;
    };
    // The order of the rows matters, as each changes the menu the one before it built.
    std::vector<Row> rows;
    rows.push_back({"first shown", inputs(three, "a"), {"Beta", "Gamma"}});
    rows.push_back({"another chosen", inputs(three, "c"), {"Alpha *", "Beta"}});
    rows.push_back({"the middle one chosen", inputs(three, "b"), {"Alpha *", "Gamma"}});
    // The ids and the selection stay as they were, so entry "c" must take the new name and the
    // star while "a" loses its star.
    rows.push_back({"renamed and made active",
                    inputs({preview("a", "Alpha"), preview("b", "Beta"), preview("c", "Omega", true)}, "b"),
                    {"Alpha", "Omega *"}});
    rows.push_back(
        {"a profile added",
         inputs({preview("a", "Alpha"), preview("b", "Beta"), preview("c", "Omega"), preview("d", "Delta")}, "b"),
         {"Alpha", "Omega", "Delta"}});
    rows.push_back({"reordered",
                    inputs({preview("d", "Delta"), preview("c", "Omega"), preview("b", "Beta")}, "b"),
                    {"Delta", "Omega"}});
    // A disabled placeholder stands in when no profile but the selected one is left; the next row
    // checks that it goes away again.
    rows.push_back({"only the shown one left", inputs({preview("b", "Beta")}, "b"), {"No other profiles (off)"}});
    rows.push_back({"others again", inputs({preview("b", "Beta"), preview("e", "Eta")}, "b"), {"Eta"}});
    // With "x" matching no profile, none is left out of the menu.
    rows.push_back(
        {"the shown id names none", inputs({preview("b", "Beta"), preview("e", "Eta")}, "x"), {"Beta", "Eta"}});
    rows.push_back({"no profiles", inputs({}, std::nullopt), {"No other profiles (off)"}});
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        bar.setInputs(std::move(row.inputs));
        EXPECT_EQ(entries(selectorMenuOf(&bar)), row.expected);
    }

    // Choosing an entry hands its id on, even when the answer refreshes the bar at once.
    bar.setInputs(inputs(three, "a"));
    // With "a" selected the menu reads Beta, Gamma, so index 1 is "c".
    selectorMenuOf(&bar)->actions().at(1)->trigger();
    EXPECT_EQ(chosen, std::vector<std::string>{"c"});
    ProfileTopBar::Inputs refreshing = inputs(three, "a");
    // The bar receives new inputs, with a new callback, while this one is still running. The id
    // must therefore remain usable through the refresh.
    refreshing.onSelectProfile = [&](const std::string &id) {
        chosen.push_back(id);
        bar.setInputs(inputs(three, id));
    };
    bar.setInputs(std::move(refreshing));
    // Index 0 is Beta, so "b" is recorded and then selected, which brings Alpha back with its
    // star.
    selectorMenuOf(&bar)->actions().at(0)->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(entries(selectorMenuOf(&bar)), (QStringList{"Alpha *", "Gamma"}));
}

} // namespace
} // namespace bruneld
