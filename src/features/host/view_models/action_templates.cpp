/*
 * Builds the action library from constant tables: a starting payload per action kind, a flat list
 * of templates that use or replace those payloads, and groups that pick templates by id. Data runs
 * one way, from defaultPayloadForKind and the surface payload helpers through makeTemplate into
 * buildActionTemplates, whose result buildActionLibraryEntries indexes and copies into its rows.
 * The profile list serves only to fill in a first target profile. The tables are joined by
 * strings, the template ids and category ids, so renaming one means changing it wherever it is
 * used.
 */
#include "features/host/view_models/action_templates.h"

#include "features/host/view_models/key_logic_surface.h"

#include <map>
#include <utility>

namespace bruneld {

namespace {

// Indexed by the numeric value of ActionKind, so the order must follow the enum exactly. A surplus
// label does not compile, but a missing one leaves an empty label at the end, and a swapped pair
// goes unnoticed by the compiler. The library search reads these labels besides the template
// labels, which may differ: the template "Text" is also found under "Type Text".
constexpr std::array<std::string_view, actionKindCount> kindLabels = {
    "Hotkey",
    "Run Command",
    "Open App",
    "Multi Action",
    "Multi Action Switch",
    "Volume Control",
    "Volume Control (Legacy)",
    "LCD",
    "Timer",
    "Repeating Task",
    "Open Website",
    "Web Scraping",
    "Switch Profile",
    "Switch Apps",
    "Sensor Trigger",
    "Hand Sign Trigger",
    "System",
    "Type Text",
    "Multimedia",
    "Soundboard / Audio",
    "Mouse / Trackpad",
    "Random Action",
    "Hotkey Switch",
    "Folder",
    "Previous Page",
    "Next Page",
    "Page Move",
    "Page Indicator",
    "Key Logic",
};

constexpr std::uint32_t blue = 0xFF326DFF;
constexpr std::uint32_t red = 0xFFD75A44;
constexpr std::uint32_t teal = 0xFF00A7A0;
constexpr std::uint32_t green = 0xFF19A96B;
constexpr std::uint32_t amber = 0xFFE1A13C;

// The emptiness check has to come first, because front() on an empty vector is undefined.
std::string firstProfileId(const std::vector<Profile> &profiles)
{
    return profiles.empty() ? std::string() : profiles.front().id;
}

// Starting payload of a key-logic action drawn as a trackpad. The route keys come from the list in
// the key-logic surface header, so a route added there appears here as an unassigned link without
// a change to this function.
Json trackpadSurfacePayload()
{
    Json payload = Json::object();
    payload["controlSurface"] = "trackpad";
    payload["tapActionId"] = "";
    for (const std::string_view link : keyLogicTrackpadRouteKeys)
        payload[std::string(link)] = "";
    payload["tapToClick"] = true;
    payload["clickPressure"] = 0.66;
    payload["gestureThreshold"] = 34;
    payload["rowSpan"] = 2;
    payload["columnSpan"] = 2;
    payload["useCase"] = "magicTrackpad";
    return payload;
}

// Same kind as the trackpad and the stick; the "controlSurface" value is what tells the three
// payloads apart. The wheel has three links: tap and the two directions of rotation.
Json wheelSurfacePayload()
{
    return Json{
        {"controlSurface", "wheel"}, {"tapActionId", ""}, {"clockwiseActionId", ""}, {"counterClockwiseActionId", ""},
        {"stepThreshold", 18},       {"rowSpan", 2},      {"columnSpan", 2},
    };
}

Json stickSurfacePayload()
{
    Json payload = Json::object();
    payload["controlSurface"] = "stick3d";
    // Nine links: the tap, then the eight directions clockwise from up. Each starts as "", meaning
    // no action is linked yet, so the keys exist from the start.
    for (const char *link : {"tapActionId", "upActionId", "upRightActionId", "rightActionId", "downRightActionId",
                             "downActionId", "downLeftActionId", "leftActionId", "upLeftActionId"})
        payload[link] = "";
    payload["deadZone"] = 0.26;
    payload["repeatMs"] = 160;
    payload["rowSpan"] = 2;
    payload["columnSpan"] = 2;
    return payload;
}

// A scraping payload with the same keys as the kind's default plus a tile span. It shows cards
// instead of text and refreshes every 300 seconds instead of 60. The URL and both selectors belong
// together: the selectors are class names from that page's markup, so pointing the template at
// another page means replacing all three.
Json rankingCardsPayload()
{
    return Json{
        {"url", std::string(rankingCardsPageUrl)},
        {"selector", ".com-shared-FeatureCarousel"},
        {"itemSelector", ".com-shared-FeatureCarousel__item"},
        {"displayMode", "cards"},
        {"refreshSeconds", 300},
        {"rowSpan", 2},
        {"columnSpan", 2},
    };
}

// Puts the "tmpl-" prefix before the name, so "app" becomes the id "tmpl-app". Callers pass the
// bare name here, while the group rows further down must spell the full id. The fields that are
// not parameters are the same for every template: no subtitle, enabled, press haptics.
ActionTemplateDefinition makeTemplate(std::string_view name, std::string_view label, ActionKind kind,
                                      std::uint32_t icon, std::uint32_t accent, Json payload,
                                      std::string_view description)
{
    // Designated initializers must keep the order in which ActionDefinition declares its members,
    // otherwise this does not compile.
    ActionDefinition action{
        .id = "tmpl-" + std::string(name),
        .label = std::string(label),
        .subtitle = "",
        .kind = kind,
        .iconCodePoint = icon,
        .accentValue = accent,
        .isEnabled = true,
        .payload = std::move(payload),
        .hapticPattern = HapticPattern::press,
    };
    return {std::string(description), std::move(action)};
}

// One category's wording in both UI languages. The texts are UTF-8 and must be decoded as such
// before they reach the UI.
struct CategoryTexts
{
    std::string_view id;
    const char *titleEnglish;
    const char *titleJapanese;
    const char *summaryEnglish;
    const char *summaryJapanese;
};

// Looked up by id, so the order here has no effect on the library. The ids must match those in
// actionTemplateCategories and in the group rows; a category without a row here would show its raw
// id as title and have no summary.
constexpr CategoryTexts categoryTexts[] = {
    {"launch", "Launch & System", "起動とシステム", "Open apps, paths, or system-level commands.",
     "アプリ起動、パスを開く、システム操作を設定します。"},
    {"input", "Input & Hotkeys", "入力とホットキー", "Assign text input, hotkeys, and toggleable shortcuts.",
     "テキスト入力、ホットキー、切り替え式ショートカットを設定します。"},
    {"audio", "Audio & Media", "オーディオとメディア", "Control audio playback, media keys, and soundboard actions.",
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
};

// The pointer refers to the constant table and stays valid for the whole run. It is null for an id
// without a row, such as the filter's "all", so callers have to check it.
const CategoryTexts *findCategory(std::string_view id)
{
    for (const CategoryTexts &texts : categoryTexts)
        if (texts.id == id)
            return &texts;
    return nullptr;
}

// One library group before its template ids are resolved. The views point at string literals, so
// they do not dangle when the row is copied.
struct GroupRow
{
    const char *category;
    const char *title;
    const char *description;
    std::vector<std::string_view> templateIds;
    bool featured;
};

} // namespace

// The bounds check covers a value cast from outside the enum's range, which gets an empty label
// instead of a read past the table.
std::string_view actionKindLabel(ActionKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < kindLabels.size() ? kindLabels[index] : std::string_view();
}

// Every key the kind starts with is present, with a blank or a usable first value. The switch has
// no default label, so a compiler that checks enum switches can point out a new kind that was not
// given a payload. Template payloads written out in buildActionTemplates do not follow changes
// made here.
Json defaultPayloadForKind(ActionKind kind, const std::vector<Profile> &profiles)
{
    switch (kind) {
    case ActionKind::keystroke:
        return Json{{"value", ""}};
    case ActionKind::shell:
        return Json{{"command", ""}};
    case ActionKind::appLaunch:
        return Json{{"path", ""}};
    // Both kinds hold a plain task list and differ only in how it is run, so they share one shape.
    case ActionKind::macro:
    case ActionKind::randomAction:
        return Json{{"tasks", Json::array()}};
    case ActionKind::toggle:
        return Json{{"onActionId", ""}, {"offActionId", ""}, {"isOn", false}};
    case ActionKind::volume:
        return Json{{"value", "up"}};
    // The one kind that no template offers. It still has a label, an icon and this payload.
    case ActionKind::volumeKnob:
        return Json{{"value", "up"}, {"stepSize", 2}, {"tapValue", "mute"}};
    case ActionKind::lcdTicker:
        // Sample content, so that a new ticker has something to scroll before the user edits it.
        // The interval is in minutes here, while scraping counts in seconds, as the key names say.
        return Json{
            {"source", "custom"},
            {"text", "QUILLET   READY TO PLAY"},
            {"symbols", "7203.T,8306.T"},
            {"marketItems", "7203.T TOYOTA +1.24% | 8306.T MUFG -0.18%"},
            {"rssUrl", ""},
            {"refreshMinutes", 15},
            {"scrollSpeed", 32},
            {"scrollDirection", "left"},
            {"separator", "   \u2022   "},
            {"tapActionId", ""},
        };
    case ActionKind::timer:
        return Json{{"duration", 60}, {"label", ""}, {"resetMode", "auto"}, {"completionActionId", ""}};
    case ActionKind::periodic:
        return Json{{"interval", 5}, {"label", ""}};
    case ActionKind::webAccess:
        return Json{{"url", "https://"}};
    case ActionKind::scraping:
        return Json{
            {"url", "https://"},  {"selector", ""},       {"displayMode", "text"},
            {"itemSelector", ""}, {"refreshSeconds", 60},
        };
    // All three kinds store a profile id under "value". That includes pageJump, whose value is
    // therefore not a page number. With profiles A and B in the list, each starts out aimed at A.
    case ActionKind::profileSwitch:
    case ActionKind::folder:
    case ActionKind::pageJump:
        return Json{{"value", firstProfileId(profiles)}};
    case ActionKind::sensorAction:
        return Json{{"value", "shake"}};
    case ActionKind::handSignAction:
        return Json{{"value", "V-Sign"}};
    case ActionKind::system:
        return Json{{"operation", "lock"}, {"path", ""}, {"processName", ""}};
    case ActionKind::text:
        return Json{{"text", ""}};
    case ActionKind::media:
        return Json{{"operation", "playPause"}};
    case ActionKind::audio:
        return Json{{"mode", "play"}, {"path", ""}, {"processName", ""}};
    case ActionKind::mouse:
        return Json{{"operation", "leftClick"}, {"amount", 1}};
    case ActionKind::hotkeySwitch:
        return Json{{"onKeys", "ctrl+shift+1"}, {"offKeys", "ctrl+shift+2"}, {"isOn", false}};
    case ActionKind::pageIndicator:
        return Json{{"format", "short"}};
    // Only the tap link is set. There is no "controlSurface" key, which is how a plain key-logic
    // action differs from the trackpad, wheel and stick payloads of the same kind.
    case ActionKind::keyLogic:
        return Json{{"tapActionId", ""}};
    // These kinds need no settings. They leave the switch for the empty object below, so callers
    // get an object for every kind and never a null value.
    case ActionKind::taskSwitch:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
        break;
    }
    return Json::object();
}

// Adds the templates one by one in catalogue order. Most take their kind's default payload through
// kindDefault; the others pass their own, either to start with a working example or because
// several templates share one kind and differ only by payload and icon.
std::vector<ActionTemplateDefinition> buildActionTemplates(const std::vector<Profile> &profiles)
{
    using K = ActionKind;
    const auto kindDefault = [&profiles](K kind) { return defaultPayloadForKind(kind, profiles); };
    const auto icon = [](K kind) { return actionKindIcon(kind); };

    std::vector<ActionTemplateDefinition> templates;
    // Matches the number of add calls below. It only spares reallocations, so a further template
    // works without changing it, but the count given in the header would then need updating.
    templates.reserve(32);
    const auto add = [&templates](std::string_view name, std::string_view label, K kind, std::uint32_t iconCodePoint,
                                  std::uint32_t accent, Json payload, std::string_view description) {
        templates.push_back(makeTemplate(name, label, kind, iconCodePoint, accent, std::move(payload), description));
    };

    // Starts with a real path instead of the kind's blank one, so the new action does something at
    // once. The hotkey template does the same with "ctrl+c".
    add("app", "Open App", K::appLaunch, icon(K::appLaunch), blue, Json{{"path", R"(C:\Windows\System32\calc.exe)"}},
        "Launch desktop applications");
    // Written out, though equal to the kind's default, as are the payloads of the mouse and audio
    // templates. A change in defaultPayloadForKind does not reach these three.
    add("system", "System", K::system, icon(K::system), red,
        Json{{"operation", "lock"}, {"path", ""}, {"processName", ""}},
        "Lock, sleep, shut down, open paths, or close apps");
    add("key", "Hotkey", K::keystroke, icon(K::keystroke), teal, Json{{"value", "ctrl+c"}},
        "Send a hotkey combination");
    add("hotkey-switch", "Hotkey Switch", K::hotkeySwitch, icon(K::hotkeySwitch), teal, kindDefault(K::hotkeySwitch),
        "Toggle between two hotkeys");
    add("text", "Text", K::text, icon(K::text), green, kindDefault(K::text), "Type a text snippet on the host");
    add("mouse", "Mouse Action", K::mouse, 0xF1F1, amber, Json{{"operation", "leftClick"}, {"amount", 1}},
        "Move the cursor, click, scroll, zoom, or switch apps");
    // The first of four key-logic templates. Trackpad, wheel and stick pass their own icon, since
    // the kind's default would make them look like the plain "Key Logic" one.
    add("magic-trackpad", "Magic Trackpad", K::keyLogic, 0xF453, green, trackpadSurfacePayload(),
        "Trackpad gestures for mouse and app control");
    add("audio", "Audio", K::audio, icon(K::audio), blue, Json{{"mode", "play"}, {"path", ""}, {"processName", ""}},
        "Play files, trigger soundboard clips, or stop audio apps");
    add("media", "Multimedia", K::media, icon(K::media), teal, kindDefault(K::media), "Send multimedia key commands");
    add("volume", "Volume Control", K::volume, icon(K::volume), teal, kindDefault(K::volume), "Volume controls");
    add("macro", "Multi Action", K::macro, icon(K::macro), blue, kindDefault(K::macro),
        "Run multiple tasks in sequence");
    add("toggle", "Multi Action Switch", K::toggle, icon(K::toggle), red, kindDefault(K::toggle),
        "Toggle between two actions");
    add("random", "Random Action", K::randomAction, icon(K::randomAction), amber, kindDefault(K::randomAction),
        "Choose one task from a list at random");
    add("key-logic", "Key Logic", K::keyLogic, icon(K::keyLogic), green, kindDefault(K::keyLogic),
        "Assign press, double-tap, long-press, and swipes");
    add("wheel", "Wheel Control", K::keyLogic, 0xF0115, teal, wheelSurfacePayload(),
        "Rotate a touchscreen wheel to trigger linked actions");
    add("stick-3d", "3D Stick", K::keyLogic, 0xEF83, blue, stickSurfacePayload(),
        "Drag a virtual 3D stick to route directions");
    add("timer", "Timer", K::timer, icon(K::timer), blue, kindDefault(K::timer), "Run a timer on the host");
    add("periodic", "Repeating Task", K::periodic, icon(K::periodic), blue, kindDefault(K::periodic),
        "Run a repeated host task");
    // Folder, profile and page move all begin with the same target, the first profile, and differ
    // by kind.
    add("folder", "Folder", K::folder, icon(K::folder), green, kindDefault(K::folder),
        "Open another profile like a folder");
    add("profile", "Switch Profile", K::profileSwitch, icon(K::profileSwitch), green, kindDefault(K::profileSwitch),
        "Switch to another profile / virtual deck");
    add("page-jump", "Page Move", K::pageJump, icon(K::pageJump), teal, kindDefault(K::pageJump),
        "Switch the page of the virtual deck");
    add("prev-page", "Previous Page", K::previousPage, icon(K::previousPage), teal, kindDefault(K::previousPage),
        "Move to the previous page");
    add("next-page", "Next Page", K::nextPage, icon(K::nextPage), teal, kindDefault(K::nextPage),
        "Move to the next page");
    add("page-indicator", "Page Indicator", K::pageIndicator, icon(K::pageIndicator), amber,
        kindDefault(K::pageIndicator), "Show current page position");
    add("task-switch", "Switch Apps", K::taskSwitch, icon(K::taskSwitch), teal, kindDefault(K::taskSwitch),
        "App switcher / Alt+Tab");
    add("web", "Website", K::webAccess, icon(K::webAccess), green, kindDefault(K::webAccess), "Open a website");
    add("lcd-key", "LCD", K::lcdTicker, icon(K::lcdTicker), amber, kindDefault(K::lcdTicker),
        "LCD-style scrolling key");
    add("scraping", "Web Scraping", K::scraping, icon(K::scraping), red, kindDefault(K::scraping),
        "Scrape text from a web page");
    // Second template of the scraping kind, told apart from the first by its own icon and the
    // cards payload.
    add("ranking-cards", "Web Ranking Cards", K::scraping, 0xF491, red, rankingCardsPayload(),
        "Show ranked web cards with thumbnail images");
    add("shell", "Run Command", K::shell, icon(K::shell), teal, kindDefault(K::shell),
        "Run a shell or PowerShell command");
    add("sensor", "Sensor Trigger", K::sensorAction, icon(K::sensorAction), amber, kindDefault(K::sensorAction),
        "Sensor-based trigger");
    add("hand", "Hand Sign Trigger", K::handSignAction, icon(K::handSignAction), amber, kindDefault(K::handSignAction),
        "Hand sign trigger");
    return templates;
}

// Resolves each group's template ids against a freshly built catalogue. Groups keep the order of
// the rows, and templates keep the order of the ids within a row, whatever their order in
// buildActionTemplates.
std::vector<ActionLibraryEntry> buildActionLibraryEntries(const std::vector<Profile> &profiles)
{
    // The transparent comparator lets find take a string_view directly, without building a
    // std::string for each lookup.
    std::map<std::string, ActionTemplateDefinition, std::less<>> byId;
    for (ActionTemplateDefinition &definition : buildActionTemplates(profiles)) {
        // Copied out before the move, because moving the definition takes its own id string along
        // with it.
        std::string id = definition.templateAction.id;
        byId.insert_or_assign(std::move(id), std::move(definition));
    }

    // The rows decide what the library shows: a template that no row names stays out of it.
    // Several rows may share a category; the three "navigation" rows, for example, are separate
    // groups that the filter puts under one heading.
    const GroupRow rows[] = {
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

    std::vector<ActionLibraryEntry> entries;
    entries.reserve(std::size(rows));
    for (const GroupRow &row : rows) {
        // Filled by position, so the values must follow the member order of ActionLibraryEntry.
        // The template list starts empty and is filled below.
        ActionLibraryEntry entry{row.category, row.title, row.description, {}, row.featured};
        for (std::string_view id : row.templateIds) {
            // An id that matches no template is passed over without an error, leaving the group
            // one card shorter. When adding or renaming a template, compare its prefixed id with
            // the row. The template is copied, so the map entry stays intact for later lookups.
            if (const auto found = byId.find(id); found != byId.end())
                entry.templates.push_back(found->second);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString actionTemplateCategoryLabel(const AppStrings &strings, std::string_view category)
{
    if (const CategoryTexts *texts = findCategory(category))
        return strings.t(QString::fromUtf8(texts->titleEnglish), QString::fromUtf8(texts->titleJapanese));
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(category.data(), qsizetype(category.size()));
}

QString actionTemplateCategorySummary(const AppStrings &strings, std::string_view category)
{
    if (const CategoryTexts *texts = findCategory(category))
        return strings.t(QString::fromUtf8(texts->summaryEnglish), QString::fromUtf8(texts->summaryJapanese));
    // An unknown category yields a null string, which also counts as empty, so callers can test it
    // with isEmpty().
    return QString();
}

} // namespace bruneld
