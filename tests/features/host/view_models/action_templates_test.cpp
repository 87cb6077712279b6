/*
 * Pins the catalogue of action templates: labels, icons, default payloads, grouping and category
 * texts, compared with literal tables. Payload defaults per kind come first, then the templates,
 * then the library entries that collect those templates into groups. Profile ids flow into some
 * payloads from the list passed to the builder, so the tests pass a fixed list or vary it
 * deliberately. Several checks address templates by position, which ties them to the table order.
 * Results are also modified on purpose to prove that a later build starts afresh.
 */
#include "features/host/view_models/action_templates.h"

#include "shared/media/material_icons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace bruneld {
namespace {

// The order matters: payloads that target a profile take the id of the first one, so "prof-first"
// appears in the expected tables below.
std::vector<Profile> twoProfiles()
{
    return {Profile{.id = "prof-first", .name = "First"}, Profile{.id = "prof-second", .name = "Second"}};
}

// A lookup that answers with some other icon shows up as a different code point, so the comparison
// detects a code point the icon table does not contain.
bool iconIsKnown(std::int64_t codePoint)
{
    return materialIconForCodePoint(std::uint32_t(codePoint)).codePoint == std::uint32_t(codePoint);
}

TEST(ActionTemplates, EveryKind)
{
    const struct
    {
        ActionKind kind;
        const char *label;
        std::uint32_t icon;
        // Compared as text, so the order of the keys counts as well as their values. The timer's
        // "duration" stands before "completionActionId", which alphabetical sorting would reverse;
        // adding a key in another position breaks the match even when the data is equal.
        const char *payload; // dump() with the profiles "prof-first", "prof-second"
    } rows[] = {
        {ActionKind::keystroke, "Hotkey", 0xF144, R"({"value":""})"},
        {ActionKind::shell, "Run Command", 0xF067D, R"({"command":""})"},
        {ActionKind::appLaunch, "Open App", 0xF0653, R"({"path":""})"},
        {ActionKind::macro, "Multi Action", 0xE4CE, R"({"tasks":[]})"},
        {ActionKind::toggle, "Multi Action Switch", 0xF44F, R"({"onActionId":"","offActionId":"","isOn":false})"},
        {ActionKind::volume, "Volume Control", 0xF4A8, R"({"value":"up"})"},
        {ActionKind::volumeKnob, "Volume Control (Legacy)", 0xEE67, R"({"value":"up","stepSize":2,"tapValue":"mute"})"},
        {ActionKind::lcdTicker, "LCD", 0xF0691,
         R"({"source":"custom","text":"QUILLET   READY TO PLAY","symbols":"7203.T,8306.T",)"
         R"("marketItems":"7203.T TOYOTA +1.24% | 8306.T MUFG -0.18%","rssUrl":"","refreshMinutes":15,)"
         R"("scrollSpeed":32,"scrollDirection":"left","separator":"   •   ","tapActionId":""})"},
        {ActionKind::timer, "Timer", 0xF44A,
         R"({"duration":60,"label":"","resetMode":"auto","completionActionId":""})"},
        {ActionKind::periodic, "Repeating Task", 0xF305, R"({"interval":5,"label":""})"},
        {ActionKind::webAccess, "Open Website", 0xF14F, R"({"url":"https://"})"},
        {ActionKind::scraping, "Web Scraping", 0xF34B,
         R"({"url":"https://","selector":"","displayMode":"text","itemSelector":"","refreshSeconds":60})"},
        {ActionKind::profileSwitch, "Switch Profile", 0xEE35, R"({"value":"prof-first"})"},
        {ActionKind::taskSwitch, "Switch Apps", 0xF41B, "{}"},
        {ActionKind::sensorAction, "Sensor Trigger", 0xF35A, R"({"value":"shake"})"},
        {ActionKind::handSignAction, "Hand Sign Trigger", 0xF05C0, R"({"value":"V-Sign"})"},
        {ActionKind::system, "System", 0xF2C6, R"({"operation":"lock","path":"","processName":""})"},
        {ActionKind::text, "Type Text", 0xF42C, R"({"text":""})"},
        {ActionKind::media, "Multimedia", 0xE4CE, R"({"operation":"playPause"})"},
        {ActionKind::audio, "Soundboard / Audio", 0xF05BF, R"({"mode":"play","path":"","processName":""})"},
        {ActionKind::mouse, "Mouse / Trackpad", 0xF1F1, R"({"operation":"leftClick","amount":1})"},
        {ActionKind::randomAction, "Random Action", 0xF0177, R"({"tasks":[]})"},
        {ActionKind::hotkeySwitch, "Hotkey Switch", 0xF0629,
         R"({"onKeys":"ctrl+shift+1","offKeys":"ctrl+shift+2","isOn":false})"},
        {ActionKind::folder, "Folder", 0xF090, R"({"value":"prof-first"})"},
        {ActionKind::previousPage, "Previous Page", 0xF63A, "{}"},
        {ActionKind::nextPage, "Next Page", 0xF63B, "{}"},
        {ActionKind::pageJump, "Page Move", 0xF01FA, R"({"value":"prof-first"})"},
        {ActionKind::pageIndicator, "Page Indicator", 0xF8D9, R"({"format":"short"})"},
        {ActionKind::keyLogic, "Key Logic", 0xF0C1, R"({"tapActionId":""})"},
    };
    // A kind added to the enum without a row here stops the test, so no kind can go without an
    // expected label, icon and payload.
    ASSERT_EQ(std::size(rows), actionKindCount);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        const std::string kind(name(row.kind));
        // Ties the row index to the numeric value of the kind. Together with the size check this
        // proves that each kind is listed once, since a repeated or swapped row would fail at its
        // index.
        EXPECT_EQ(std::size_t(row.kind), i) << "rows follow the kind order: " << kind;
        EXPECT_EQ(actionKindLabel(row.kind), row.label) << kind;
        EXPECT_EQ(actionKindIcon(row.kind), row.icon) << kind;
        EXPECT_TRUE(iconIsKnown(row.icon)) << kind;
        // With two profiles present, the kinds that point at a profile (profile switch, folder and
        // page jump) are filled with the first id instead of an empty string.
        const Json payload = defaultPayloadForKind(row.kind, twoProfiles());
        EXPECT_TRUE(payload.is_object()) << kind;
        EXPECT_EQ(payload.dump(), row.payload) << kind;
    }
}

TEST(ActionTemplates, DefaultPayloadDetails)
{
    // Seven characters: three blanks, a bullet, three blanks.
    const std::string separator = defaultPayloadForKind(ActionKind::lcdTicker, {})["separator"];
    // The stored string is UTF-8, where the bullet alone takes three bytes, so its byte length
    // would be 9. Converting to QString first gives the seven UTF-16 units that the next check
    // counts.
    EXPECT_EQ(QString::fromStdString(separator), QStringLiteral("   \u2022   "));
    EXPECT_EQ(QString::fromStdString(separator).size(), 7);

    // Whole numbers stay integers in the stored JSON.
    EXPECT_TRUE(defaultPayloadForKind(ActionKind::timer, {})["duration"].is_number_integer());

    // Every call is a map of its own.
    Json first = defaultPayloadForKind(ActionKind::macro, {});
    // Changes both a nested array and the top level of the returned object. If the defaults were
    // handed out from shared storage, the following call would contain the extra task and the
    // extra key.
    first["tasks"].push_back(Json{{"kind", "keystroke"}});
    first["extra"] = 1;
    EXPECT_EQ(defaultPayloadForKind(ActionKind::macro, {}).dump(), R"({"tasks":[]})");
    const auto templates = buildActionTemplates({});
    // Index 10 is the multi-action template, which has the same empty task list as the kind's
    // default and must not have picked up the change made above either.
    EXPECT_EQ(templates[10].templateAction.payload.dump(), R"({"tasks":[]})");
}

// A template may differ from its kind: the hotkey template starts with "ctrl+c" where the kind's
// default is empty, and the text template is labelled "Text", not "Type Text". Kinds also repeat.
// Key logic serves four templates, three of which are told apart by "controlSurface" in the
// payload, so the id is what identifies a template.
TEST(ActionTemplates, EveryTemplate)
{
    const struct
    {
        const char *id;
        const char *label;
        ActionKind kind;
        std::uint32_t icon;
        std::uint32_t accent;
        // Null means the payload is not compared in the loop. The ranking cards use this because
        // their address comes from a constant, and a copy in the table would have to be kept equal
        // to it.
        const char *payload; // dump() with the profiles "prof-first", "prof-second"
        const char *description;
    } rows[] = {
        {"tmpl-app", "Open App", ActionKind::appLaunch, 0xF0653, 0xFF326DFF,
         R"({"path":"C:\\Windows\\System32\\calc.exe"})", "Launch desktop applications"},
        {"tmpl-system", "System", ActionKind::system, 0xF2C6, 0xFFD75A44,
         R"({"operation":"lock","path":"","processName":""})", "Lock, sleep, shut down, open paths, or close apps"},
        {"tmpl-key", "Hotkey", ActionKind::keystroke, 0xF144, 0xFF00A7A0, R"({"value":"ctrl+c"})",
         "Send a hotkey combination"},
        {"tmpl-hotkey-switch", "Hotkey Switch", ActionKind::hotkeySwitch, 0xF0629, 0xFF00A7A0,
         R"({"onKeys":"ctrl+shift+1","offKeys":"ctrl+shift+2","isOn":false})", "Toggle between two hotkeys"},
        {"tmpl-text", "Text", ActionKind::text, 0xF42C, 0xFF19A96B, R"({"text":""})",
         "Type a text snippet on the host"},
        {"tmpl-mouse", "Mouse Action", ActionKind::mouse, 0xF1F1, 0xFFE1A13C, R"({"operation":"leftClick","amount":1})",
         "Move the cursor, click, scroll, zoom, or switch apps"},
        {"tmpl-magic-trackpad", "Magic Trackpad", ActionKind::keyLogic, 0xF453, 0xFF19A96B,
         R"({"controlSurface":"trackpad","tapActionId":"","scrollUpActionId":"","scrollDownActionId":"",)"
         R"("backActionId":"","forwardActionId":"","pinchInActionId":"","pinchOutActionId":"",)"
         R"("forcePressActionId":"","missionControlActionId":"","appSwitchActionId":"",)"
         R"("secondaryClickActionId":"","smartZoomActionId":"","notificationCenterActionId":"",)"
         R"("threeFingerTapActionId":"","desktopLeftActionId":"","desktopRightActionId":"",)"
         R"("rotateClockwiseActionId":"","rotateCounterClockwiseActionId":"","showDesktopActionId":"",)"
         R"("launchpadActionId":"","appExposeActionId":"","fullScreenLeftActionId":"",)"
         R"("fullScreenRightActionId":"","tapToClick":true,"clickPressure":0.66,"gestureThreshold":34,)"
         R"("rowSpan":2,"columnSpan":2,"useCase":"magicTrackpad"})",
         "Trackpad gestures for mouse and app control"},
        {"tmpl-audio", "Audio", ActionKind::audio, 0xF05BF, 0xFF326DFF, R"({"mode":"play","path":"","processName":""})",
         "Play files, trigger soundboard clips, or stop audio apps"},
        {"tmpl-media", "Multimedia", ActionKind::media, 0xE4CE, 0xFF00A7A0, R"({"operation":"playPause"})",
         "Send multimedia key commands"},
        {"tmpl-volume", "Volume Control", ActionKind::volume, 0xF4A8, 0xFF00A7A0, R"({"value":"up"})",
         "Volume controls"},
        {"tmpl-macro", "Multi Action", ActionKind::macro, 0xE4CE, 0xFF326DFF, R"({"tasks":[]})",
         "Run multiple tasks in sequence"},
        {"tmpl-toggle", "Multi Action Switch", ActionKind::toggle, 0xF44F, 0xFFD75A44,
         R"({"onActionId":"","offActionId":"","isOn":false})", "Toggle between two actions"},
        {"tmpl-random", "Random Action", ActionKind::randomAction, 0xF0177, 0xFFE1A13C, R"({"tasks":[]})",
         "Choose one task from a list at random"},
        {"tmpl-key-logic", "Key Logic", ActionKind::keyLogic, 0xF0C1, 0xFF19A96B, R"({"tapActionId":""})",
         "Assign press, double-tap, long-press, and swipes"},
        {"tmpl-wheel", "Wheel Control", ActionKind::keyLogic, 0xF0115, 0xFF00A7A0,
         R"({"controlSurface":"wheel","tapActionId":"","clockwiseActionId":"","counterClockwiseActionId":"",)"
         R"("stepThreshold":18,"rowSpan":2,"columnSpan":2})",
         "Rotate a touchscreen wheel to trigger linked actions"},
        {"tmpl-stick-3d", "3D Stick", ActionKind::keyLogic, 0xEF83, 0xFF326DFF,
         R"({"controlSurface":"stick3d","tapActionId":"","upActionId":"","upRightActionId":"","rightActionId":"",)"
         R"("downRightActionId":"","downActionId":"","downLeftActionId":"","leftActionId":"","upLeftActionId":"",)"
         R"("deadZone":0.26,"repeatMs":160,"rowSpan":2,"columnSpan":2})",
         "Drag a virtual 3D stick to route directions"},
        {"tmpl-timer", "Timer", ActionKind::timer, 0xF44A, 0xFF326DFF,
         R"({"duration":60,"label":"","resetMode":"auto","completionActionId":""})", "Run a timer on the host"},
        {"tmpl-periodic", "Repeating Task", ActionKind::periodic, 0xF305, 0xFF326DFF, R"({"interval":5,"label":""})",
         "Run a repeated host task"},
        {"tmpl-folder", "Folder", ActionKind::folder, 0xF090, 0xFF19A96B, R"({"value":"prof-first"})",
         "Open another profile like a folder"},
        {"tmpl-profile", "Switch Profile", ActionKind::profileSwitch, 0xEE35, 0xFF19A96B, R"({"value":"prof-first"})",
         "Switch to another profile / virtual deck"},
        {"tmpl-page-jump", "Page Move", ActionKind::pageJump, 0xF01FA, 0xFF00A7A0, R"({"value":"prof-first"})",
         "Switch the page of the virtual deck"},
        {"tmpl-prev-page", "Previous Page", ActionKind::previousPage, 0xF63A, 0xFF00A7A0, "{}",
         "Move to the previous page"},
        {"tmpl-next-page", "Next Page", ActionKind::nextPage, 0xF63B, 0xFF00A7A0, "{}", "Move to the next page"},
        {"tmpl-page-indicator", "Page Indicator", ActionKind::pageIndicator, 0xF8D9, 0xFFE1A13C,
         R"({"format":"short"})", "Show current page position"},
        {"tmpl-task-switch", "Switch Apps", ActionKind::taskSwitch, 0xF41B, 0xFF00A7A0, "{}", "App switcher / Alt+Tab"},
        {"tmpl-web", "Website", ActionKind::webAccess, 0xF14F, 0xFF19A96B, R"({"url":"https://"})", "Open a website"},
        {"tmpl-lcd-key", "LCD", ActionKind::lcdTicker, 0xF0691, 0xFFE1A13C,
         R"({"source":"custom","text":"QUILLET   READY TO PLAY","symbols":"7203.T,8306.T",)"
         R"("marketItems":"7203.T TOYOTA +1.24% | 8306.T MUFG -0.18%","rssUrl":"","refreshMinutes":15,)"
         R"("scrollSpeed":32,"scrollDirection":"left","separator":"   •   ","tapActionId":""})",
         "LCD-style scrolling key"},
        {"tmpl-scraping", "Web Scraping", ActionKind::scraping, 0xF34B, 0xFFD75A44,
         R"({"url":"https://","selector":"","displayMode":"text","itemSelector":"","refreshSeconds":60})",
         "Scrape text from a web page"},
        {"tmpl-ranking-cards", "Web Ranking Cards", ActionKind::scraping, 0xF491, 0xFFD75A44,
         nullptr, // the address is checked on its own below
         "Show ranked web cards with thumbnail images"},
        {"tmpl-shell", "Run Command", ActionKind::shell, 0xF067D, 0xFF00A7A0, R"({"command":""})",
         "Run a shell or PowerShell command"},
        {"tmpl-sensor", "Sensor Trigger", ActionKind::sensorAction, 0xF35A, 0xFFE1A13C, R"({"value":"shake"})",
         "Sensor-based trigger"},
        {"tmpl-hand", "Hand Sign Trigger", ActionKind::handSignAction, 0xF05C0, 0xFFE1A13C, R"({"value":"V-Sign"})",
         "Hand sign trigger"},
    };

    const auto templates = buildActionTemplates(twoProfiles());
    // The loop indexes both lists with the same counter, so a length mismatch has to end the test
    // before any element is read.
    ASSERT_EQ(templates.size(), std::size(rows));
    std::set<std::string> ids;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        const ActionDefinition &action = templates[i].templateAction;
        EXPECT_EQ(action.id, row.id) << i;
        EXPECT_EQ(action.label, row.label) << row.id;
        EXPECT_EQ(action.kind, row.kind) << row.id;
        EXPECT_EQ(action.iconCodePoint, row.icon) << row.id;
        // The icon is checked through the action's own field, which is wider than 32 bits, after
        // it has been compared with the table.
        EXPECT_TRUE(iconIsKnown(action.iconCodePoint)) << row.id;
        EXPECT_EQ(action.accentValue, row.accent) << row.id;
        if (row.payload) {
            EXPECT_EQ(action.payload.dump(), row.payload) << row.id;
        }
        EXPECT_EQ(templates[i].description, row.description) << row.id;
        EXPECT_EQ(action.subtitle, "") << row.id;
        EXPECT_TRUE(action.isEnabled) << row.id;
        EXPECT_EQ(action.hapticPattern, HapticPattern::press) << row.id;
        // Templates start with no gesture links; each of these ids is optional, so the expression
        // is true as soon as one of them is set.
        EXPECT_FALSE(action.onDoubleTapActionId || action.onLongPressActionId || action.onSwipeUpActionId
                     || action.onSwipeDownActionId || action.onSwipeLeftActionId || action.onSwipeRightActionId)
            << row.id;
        EXPECT_FALSE(action.imagePath || action.rivePath) << row.id;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(action.id.rfind("tmpl-", 0), 0u) << row.id;
        // The set reports false for an id it already holds, which turns a repeated id into a
        // failure at its second occurrence.
        EXPECT_TRUE(ids.insert(action.id).second) << "duplicate id " << row.id;
        // A template survives the stored JSON form unchanged.
        EXPECT_EQ(ActionDefinition::fromJson(action.toJson()), action) << row.id;
    }

    // Position 28 is the ranking row in the table above. Inserting a template before it shifts
    // this index and the ones used further down, so they need to move together.
    const Json &ranking = templates[28].templateAction.payload;
    EXPECT_EQ(ranking["url"], std::string(rankingCardsPageUrl));
    // Both sides are dumped so that key order is compared too. Here "itemSelector" comes before
    // "displayMode", unlike in the plain scraping template, and the 2 x 2 span is part of the
    // payload.
    EXPECT_EQ(ranking.dump(), Json({{"url", std::string(rankingCardsPageUrl)},
                                    {"selector", ".com-shared-FeatureCarousel"},
                                    {"itemSelector", ".com-shared-FeatureCarousel__item"},
                                    {"displayMode", "cards"},
                                    {"refreshSeconds", 300},
                                    {"rowSpan", 2},
                                    {"columnSpan", 2}})
                                  .dump());
    EXPECT_EQ(ranking["url"].get<std::string>().rfind("https://", 0), 0u);

    // Reals and integers stay apart in the surface payloads.
    EXPECT_TRUE(templates[6].templateAction.payload["clickPressure"].is_number_float());
    // An integer written as 34.0 would count as a float and also dump differently, so the kind of
    // number is part of the stored format.
    EXPECT_TRUE(templates[6].templateAction.payload["gestureThreshold"].is_number_integer());
    // The trackpad's 30 keys are the surface name, 23 action ids, three tuning values, two spans
    // and the use case. The stick's 14 are the surface name, a tap id, eight directions, two
    // tuning values and two spans.
    EXPECT_EQ(templates[6].templateAction.payload.size(), 30u);
    EXPECT_EQ(templates[15].templateAction.payload.size(), 14u);
    // The two-by-two templates ask the grid for that span.
    for (std::size_t index : {6, 14, 15, 28}) {
        // Spans are read from the action here, not from the payload, which shows that the
        // "rowSpan" and "columnSpan" keys in the payload reach the grid. The indices are the
        // trackpad, wheel, stick and ranking cards.
        EXPECT_EQ(templates[index].templateAction.rowSpan(), 2) << index;
        EXPECT_EQ(templates[index].templateAction.columnSpan(), 2) << index;
    }
}

// Three templates carry a profile id in "value", and it follows the first entry of the list given
// to the builder. With no profiles the key is still present and holds an empty string; after the
// swap the same templates point at "prof-second".
TEST(ActionTemplates, ProfileTargetsFollowTheProfileList)
{
    const auto valueOf = [](const std::vector<ActionTemplateDefinition> &templates, const char *id) {
        // A template found without a "value" key makes at() throw, which fails the test. That
        // keeps a missing key distinct from an empty value, which is a valid result when there are
        // no profiles.
        for (const auto &definition : templates)
            if (definition.templateAction.id == id)
                return definition.templateAction.payload.at("value").get<std::string>();
        // A marker that equals none of the expected values, so a template that has vanished from
        // the catalogue is not mistaken for one with nothing chosen.
        return std::string("<missing>");
    };
    const char *targeted[] = {"tmpl-folder", "tmpl-profile", "tmpl-page-jump"};

    // No profile yet: the key stays, with nothing chosen, so the inspector shows an empty pick.
    for (const char *id : targeted)
        EXPECT_EQ(valueOf(buildActionTemplates({}), id), "") << id;

    // A local copy, because the list is reordered further down to show that the position in it,
    // not the name or id, decides the target.
    auto profiles = twoProfiles();
    for (const char *id : targeted)
        EXPECT_EQ(valueOf(buildActionTemplates(profiles), id), "prof-first") << id;

    // Reordered at the next build, whichever profile is being edited.
    std::swap(profiles[0], profiles[1]);
    for (const char *id : targeted)
        EXPECT_EQ(valueOf(buildActionTemplates(profiles), id), "prof-second") << id;
}

// Callers may edit what they receive. Two kinds of edit are tried, replacing a whole action and
// altering a payload in place, and a build made afterwards has to show neither of them.
TEST(ActionTemplates, EachBuildIsFresh)
{
    auto first = buildActionTemplates(twoProfiles());
    first[0].templateAction = first[0].templateAction.copyWith({.payload = Json{{"path", "changed"}}});
    // Reaches into the nested array of the multi-action template. A copy that shared its inner
    // values would let this number appear in the second build.
    first[10].templateAction.payload["tasks"].push_back(1);
    const auto second = buildActionTemplates(twoProfiles());
    EXPECT_EQ(second[0].templateAction.payload.dump(), R"({"path":"C:\\Windows\\System32\\calc.exe"})");
    EXPECT_EQ(second[10].templateAction.payload.dump(), R"({"tasks":[]})");

    // The same guarantee one level up: library entries hold templates of their own, so writing
    // through an entry must not reach the entries built next.
    auto entries = buildActionLibraryEntries(twoProfiles());
    entries[0].templates[0].templateAction.payload["path"] = "changed";
    // Reading the value directly gives single backslashes. The dumped form checked above shows
    // each one doubled, because JSON escapes it.
    EXPECT_EQ(buildActionLibraryEntries(twoProfiles())[0].templates[0].templateAction.payload["path"],
              R"(C:\Windows\System32\calc.exe)");
}

// Eleven groups spread over seven categories: launch and automation have two each and navigation
// has three, so a category is not a unique key for a group. The rows also fix the order of the
// groups and of the templates inside each one.
TEST(ActionTemplates, LibraryGroups)
{
    const struct
    {
        const char *category;
        const char *title;
        const char *description;
        std::vector<std::string> templates;
        bool featured;
    } rows[] = {
        {"launch", "Open App", "Launch desktop applications instantly.", {"tmpl-app"}, true},
        {"launch", "System", "Lock, sleep, shut down, open paths, or close apps.", {"tmpl-system"}, true},
        {"input",
         "Hotkeys",
         "Send hotkeys, toggle pairs, or type text.",
         {"tmpl-key", "tmpl-hotkey-switch", "tmpl-text", "tmpl-mouse", "tmpl-magic-trackpad"},
         true},
        {"audio",
         "Audio & Media",
         "Play files, trigger media keys, or change volume.",
         {"tmpl-audio", "tmpl-media", "tmpl-volume"},
         true},
        {"automation",
         "Automation",
         "Chain tasks, switch outcomes, or add interaction logic.",
         {"tmpl-macro", "tmpl-toggle", "tmpl-random", "tmpl-key-logic", "tmpl-wheel", "tmpl-stick-3d"},
         false},
        {"automation",
         "Schedules",
         "Run timers and repeating routines with clear feedback.",
         {"tmpl-timer", "tmpl-periodic"},
         false},
        {"navigation",
         "Profile Navigation",
         "Open a folder-style deck or switch to another profile.",
         {"tmpl-folder", "tmpl-profile"},
         false},
        {"navigation",
         "Page Navigation",
         "Jump, step, or display the current page position.",
         {"tmpl-page-jump", "tmpl-prev-page", "tmpl-next-page", "tmpl-page-indicator"},
         false},
        {"navigation", "App Switching", "Move between currently running desktop apps.", {"tmpl-task-switch"}, false},
        {"data",
         "Web & Data",
         "Open websites, scrape pages, or show LCD-style data.",
         {"tmpl-web", "tmpl-lcd-key", "tmpl-scraping", "tmpl-ranking-cards"},
         false},
        {"advanced",
         "Advanced Triggers",
         "Use shell commands, sensors, or hand signs.",
         {"tmpl-shell", "tmpl-sensor", "tmpl-hand"},
         false},
    };

    // One profile list feeds both builders. Folder, profile and page-move payloads contain a
    // profile id, so different lists would make equal templates compare as different.
    const auto profiles = twoProfiles();
    const auto entries = buildActionLibraryEntries(profiles);
    const auto templates = buildActionTemplates(profiles);
    ASSERT_EQ(entries.size(), std::size(rows));
    // A multiset keeps repeats. With a plain set, a template listed in two groups would collapse
    // into one entry and the final counts could not reveal it.
    std::multiset<std::string> grouped;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto &entry = entries[i];
        const auto &row = rows[i];
        EXPECT_EQ(entry.category, row.category) << row.title;
        EXPECT_EQ(entry.title, row.title) << i;
        EXPECT_EQ(entry.description, row.description) << row.title;
        EXPECT_EQ(entry.featured, row.featured) << row.title;
        std::vector<std::string> ids;
        for (const auto &definition : entry.templates) {
            ids.push_back(definition.templateAction.id);
            grouped.insert(definition.templateAction.id);
            // The group holds the catalogue's own template, not a look-alike.
            const auto same = std::find_if(templates.begin(), templates.end(), [&](const auto &candidate) {
                return candidate.templateAction.id == definition.templateAction.id;
            });
            // The iterator is dereferenced on the next line, so an id that the catalogue does not
            // know has to stop the test here.
            ASSERT_NE(same, templates.end());
            EXPECT_EQ(same->templateAction, definition.templateAction);
            EXPECT_EQ(same->description, definition.description);
        }
        // Vector equality checks the order as well as the membership, and the order is what a
        // group displays.
        EXPECT_EQ(ids, row.templates) << row.title;
        // A group with a category outside the shared list would have no proper label, since an
        // unknown id is returned as its own title.
        EXPECT_NE(std::find(actionTemplateCategories.begin(), actionTemplateCategories.end(), entry.category),
                  actionTemplateCategories.end())
            << row.title;
    }
    // Every template in exactly one group.
    EXPECT_EQ(grouped.size(), templates.size());
    for (const auto &definition : templates)
        EXPECT_EQ(grouped.count(definition.templateAction.id), 1u) << definition.templateAction.id;
}

// Titles and summaries are looked up by exact id. "Launch" with a capital is not a category, so it
// comes back unchanged with an empty summary, in both languages. The "all" chip gets the same
// treatment, so its visible text cannot come from this lookup.
TEST(ActionTemplates, Categories)
{
    const struct
    {
        const char *id;
        const char *titleEnglish;
        const char *titleJapanese;
        const char *summaryEnglish;
        const char *summaryJapanese;
    } rows[] = {
        {"launch", "Launch & System", "起動とシステム", "Open apps, paths, or system-level commands.",
         "アプリ起動、パスを開く、システム操作を設定します。"},
        {"input", "Input & Hotkeys", "入力とホットキー", "Assign text input, hotkeys, and toggleable shortcuts.",
         "テキスト入力、ホットキー、切り替え式ショートカットを設定します。"},
        {"audio", "Audio & Media", "オーディオとメディア",
         "Control audio playback, media keys, and soundboard actions.",
         "音声再生、メディアキー、サウンドボード操作を設定します。"},
        {"automation", "Automation & Multi Action", "自動化とマルチアクション",
         "Chain multiple steps, choose random actions, or create logic buttons.",
         "複数手順の連結、ランダム実行、ロジックボタンを設定します。"},
        {"navigation", "Profiles, Folders & Pages", "プロファイル・フォルダ・ページ",
         "Move between profiles, folders, and virtual pages.", "プロファイル、フォルダ、仮想ページ間を移動します。"},
        {"data", "Web & Live Data", "Webとライブデータ", "Open websites, scrape pages, or show ticker-style data.",
         "Webサイト表示、スクレイピング、ティッカー表示を設定します。"},
        {"advanced", "Advanced", "高度な設定", "Sensor and gesture driven controls.",
         "センサーやジェスチャー駆動の操作を設定します。"},
        // Not categories: the id itself and no summary.
        {"all", "all", "all", "", ""},
        {"Launch", "Launch", "Launch", "", ""},
        {"", "", "", "", ""},
    };
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    for (const auto &row : rows) {
        // The table holds the texts as UTF-8 bytes, and the explicit conversion keeps the Japanese
        // titles intact in the comparison.
        EXPECT_EQ(actionTemplateCategoryLabel(english, row.id), QString::fromUtf8(row.titleEnglish)) << row.id;
        EXPECT_EQ(actionTemplateCategoryLabel(japanese, row.id), QString::fromUtf8(row.titleJapanese)) << row.id;
        EXPECT_EQ(actionTemplateCategorySummary(english, row.id), QString::fromUtf8(row.summaryEnglish)) << row.id;
        EXPECT_EQ(actionTemplateCategorySummary(japanese, row.id), QString::fromUtf8(row.summaryJapanese)) << row.id;
    }
    // Fixes the number of categories and keeps the loop below within the first seven rows. Those
    // rows must therefore stay in category order, with the ids that are not categories after them.
    ASSERT_EQ(actionTemplateCategories.size(), 7u);
    for (std::size_t i = 0; i < actionTemplateCategories.size(); ++i)
        EXPECT_EQ(actionTemplateCategories[i], rows[i].id);
}

} // namespace
} // namespace bruneld
