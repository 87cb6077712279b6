/*
 * Checks the functions behind the macro step editor: the kinds on offer and their labels, the JSON
 * a new step starts with, its summary, preview text, icon and accent, and the edit of a single
 * field. A step is plain Json whose "kind" string selects the behaviour, so many rows carry an
 * unlisted kind, a missing key or a wrong type and expect a fallback instead of an error. The two
 * profiles at the top are constant and shared by the default-step and summary tests. Loops over
 * expected rows put the current row in the trace, so a failure names its case.
 */
#include "features/host/presentation/action_editor/macro/macro_task_fields.h"
#include "features/host/presentation/action_editor/macro/macro_tasks.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// The order matters: a new step that points at a profile starts with the first id, p1. The names
// matter to the summaries, where p2 must read Games, while an id that matches neither profile,
// such as p9, is shown as it stands.
const std::vector<Profile> macroProfiles{Profile{.id = "p1", .name = "Desk"}, Profile{.id = "p2", .name = "Games"}};

TEST(MacroTasks, KindsInDropdownOrderWithTheirLabels)
{
    // Joining kind and label into one line lets a single comparison cover the order, the number of
    // entries and both texts, and a mismatch prints the two lists in full.
    std::vector<std::string> lines;
    for (const MacroTaskKind &kind : macroTaskKinds())
        lines.push_back(std::string(kind.kind) + "=" + std::string(kind.label));
    // The position in this list is part of the expectation: moving a kind in macroTaskKinds()
    // fails here even when its label is unchanged.
    EXPECT_EQ(lines, (std::vector<std::string>{"actionRef=Linked Action",
                                               "keystroke=Hotkey",
                                               "text=Type Text",
                                               "appLaunch=Open App",
                                               "shell=Run Command",
                                               "system=System",
                                               "webAccess=Open Website",
                                               "media=Media",
                                               "audio=Audio",
                                               "mouse=Mouse / Trackpad",
                                               "volume=Volume",
                                               "profileSwitch=Switch Profile",
                                               "folder=Folder",
                                               "pageJump=Page Move",
                                               "previousPage=Previous Page",
                                               "nextPage=Next Page",
                                               "taskSwitch=Switch Apps",
                                               "timer=Timer",
                                               "periodic=Repeating Task",
                                               "scraping=Web Scraping"}));
    // sensorAction is absent from the list above, so there is no label to find and the kind string
    // itself comes back.
    EXPECT_EQ(macroTaskKindLabel("sensorAction"), "sensorAction");
}

TEST(MacroTasks, DefaultStepPerKindAsStoredJson)
{
    // The expected values are compared as dumped text, so key order and number form count as well
    // as content: "kind" comes first, and the timer's 60 must not become 60.0. A default that
    // changes here changes what a newly added step stores.
    const struct
    {
        const char *kind;
        const char *withProfiles;
        // Null means the profile list makes no difference. It is filled for profileSwitch, folder
        // and pageJump, whose value is the first profile's id, or an empty string when there are
        // no profiles.
        const char *withoutProfiles;
    } rows[] = {
        {"actionRef", R"({"kind":"actionRef","actionId":""})", nullptr},
        {"keystroke", R"({"kind":"keystroke","value":""})", nullptr},
        {"text", R"({"kind":"text","text":""})", nullptr},
        {"appLaunch", R"({"kind":"appLaunch","path":""})", nullptr},
        {"shell", R"({"kind":"shell","command":""})", nullptr},
        {"system", R"({"kind":"system","operation":"lock","path":"","processName":""})", nullptr},
        {"webAccess", R"({"kind":"webAccess","url":"https://"})", nullptr},
        {"media", R"({"kind":"media","operation":"playPause"})", nullptr},
        {"audio", R"({"kind":"audio","mode":"play","path":"","processName":""})", nullptr},
        {"mouse", R"({"kind":"mouse","operation":"leftClick","amount":1})", nullptr},
        {"volume", R"({"kind":"volume","value":"up"})", nullptr},
        {"profileSwitch", R"({"kind":"profileSwitch","value":"p1"})", R"({"kind":"profileSwitch","value":""})"},
        {"folder", R"({"kind":"folder","value":"p1"})", R"({"kind":"folder","value":""})"},
        {"pageJump", R"({"kind":"pageJump","value":"p1"})", R"({"kind":"pageJump","value":""})"},
        {"previousPage", R"({"kind":"previousPage"})", nullptr},
        {"nextPage", R"({"kind":"nextPage"})", nullptr},
        {"taskSwitch", R"({"kind":"taskSwitch"})", nullptr},
        {"timer", R"({"kind":"timer","duration":60,"label":"","resetMode":"auto","completionActionId":""})", nullptr},
        {"periodic", R"({"kind":"periodic","interval":5,"label":""})", nullptr},
        {"scraping", R"({"kind":"scraping","url":"https://","selector":""})", nullptr},
        {"sensorAction", R"({"kind":"sensorAction","value":""})", nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        // dump() gives a std::string, so this compares characters with the literal and not
        // pointers.
        EXPECT_EQ(defaultTaskForKind(row.kind, macroProfiles).dump(), row.withProfiles);
        // The same kind again with an empty profile list, which must still give a complete step:
        // folder turns from "p1" to "", while shell stays as it was.
        EXPECT_EQ(defaultTaskForKind(row.kind, {}).dump(),
                  row.withoutProfiles ? row.withoutProfiles : row.withProfiles);
    }
}

TEST(MacroTasks, SummaryPerKindAndConditionInBothLanguages)
{
    // The single action that an actionRef can resolve. A step naming c1 is summarised with the
    // label Copy; one naming "gone", or naming nothing, gets the general sentence.
    const std::vector<ActionReferenceCandidate> candidates{
        {.action = ActionDefinition{.id = "c1", .label = "Copy", .kind = ActionKind::keystroke}}};
    // Besides one filled-in step per wording, the rows hold the fallbacks. Blank text or a blank
    // path counts as missing, a line feed in text becomes a space, and a path is cut to what
    // follows its last slash of either sort, so C:\Tools/bin\app.exe reads app.exe. An unknown
    // system operation reads as lock, but an unknown mouse operation is shown raw.
    const struct
    {
        // A braced list of pairs with string keys builds an object. Json(7) in the last row is no
        // object at all and must still be summarised, with the same sentence as a keystroke that
        // has no value. A step without a kind, or with an unlisted one, is also worded as a
        // keystroke: alt+tab is "sent" to the app.
        Json step;
        // Numbers are written without needless decimals: an interval of 2.5 reads 2.5 and the
        // default reads 5. A timer without a duration reads 60 seconds, the same figure that a new
        // timer step stores.
        const char *english;
        // Text taken from the step, and the English mouse names such as Scroll Up, stay
        // untranslated inside the Japanese sentence.
        const char *japanese;
    } rows[] = {
        {{{"kind", "actionRef"}, {"actionId", "c1"}},
         "Reuse \"Copy\" as one step in this macro.",
         "\"Copy\" をこのマクロの 1 ステップとして再利用します。"},
        {{{"kind", "actionRef"}, {"actionId", "gone"}},
         "Call another existing deck action from within this macro.",
         "既存の別アクションをこのマクロ内から呼び出します。"},
        {{{"kind", "actionRef"}},
         "Call another existing deck action from within this macro.",
         "既存の別アクションをこのマクロ内から呼び出します。"},
        {{{"kind", "text"}, {"text", "hello\nworld"}},
         "Types \"hello world\" into the active app.",
         "アクティブなアプリへ「hello world」を入力します。"},
        {{{"kind", "text"}, {"text", "  "}},
         "Type a prepared text block into the active app.",
         "アクティブなアプリへ定型テキストを入力します。"},
        {{{"kind", "appLaunch"}, {"path", "C:\\Tools/bin\\app.exe"}}, "Launches app.exe.", "app.exe を起動します。"},
        {{{"kind", "appLaunch"}, {"path", " "}},
         "Launch an executable or desktop application.",
         "実行ファイルまたはデスクトップアプリを起動します。"},
        {{{"kind", "shell"}, {"command", "echo hi"}}, "Runs \"echo hi\".", "「echo hi」を実行します。"},
        {{{"kind", "shell"}}, "Run a shell or PowerShell command.", "シェルまたは PowerShell コマンドを実行します。"},
        {{{"kind", "system"}, {"operation", "sleep"}}, "Put the workstation to sleep.", "PC をスリープします。"},
        {{{"kind", "system"}, {"operation", "shutdown"}}, "Shut down the workstation.", "PC をシャットダウンします。"},
        {{{"kind", "system"}, {"operation", "openPath"}}, "Open a file system path.", "ファイルパスを開きます。"},
        {{{"kind", "system"}, {"operation", "closeApp"}}, "Close a running application.", "起動中アプリを終了します。"},
        {{{"kind", "system"}, {"operation", "reboot"}}, "Lock the workstation.", "PC をロックします。"},
        {{{"kind", "system"}}, "Lock the workstation.", "PC をロックします。"},
        {{{"kind", "webAccess"}, {"url", "https://a.example"}},
         "Open https://a.example in the browser.",
         "https://a.example をブラウザで開きます。"},
        {{{"kind", "webAccess"}}, "Open a web page.", "Web ページを開きます。"},
        {{{"kind", "media"}, {"operation", "next"}}, "Skip to the next track.", "次のトラックへ進みます。"},
        {{{"kind", "media"}, {"operation", "previous"}}, "Return to the previous track.", "前のトラックへ戻ります。"},
        {{{"kind", "media"}, {"operation", "stop"}},
         "Stop the active media session.",
         "再生中のメディアを停止します。"},
        {{{"kind", "media"}}, "Toggle play and pause.", "再生と一時停止を切り替えます。"},
        {{{"kind", "audio"}, {"mode", "stop"}, {"path", "a.mp3"}},
         "Stop the configured audio player.",
         "設定された音声プレイヤーを停止します。"},
        {{{"kind", "audio"}, {"path", "/music/a.mp3"}}, "Play a.mp3.", "a.mp3 を再生します。"},
        {{{"kind", "audio"}}, "Play or trigger an audio asset.", "音声アセットを再生または起動します。"},
        {{{"kind", "volume"}, {"value", "down"}}, "Lower the system volume.", "システム音量を下げます。"},
        {{{"kind", "volume"}, {"value", "mute"}}, "Toggle system mute.", "システムミュートを切り替えます。"},
        {{{"kind", "volume"}}, "Raise the system volume.", "システム音量を上げます。"},
        {{{"kind", "mouse"}, {"operation", "scrollUp"}}, "Run Scroll Up.", "Scroll Up を実行します。"},
        {{{"kind", "mouse"}, {"operation", "tapClick"}}, "Run Tap Click.", "Tap Click を実行します。"},
        {{{"kind", "mouse"}, {"operation", "wiggle"}}, "Run wiggle.", "wiggle を実行します。"},
        {{{"kind", "mouse"}}, "Run Left Click.", "Left Click を実行します。"},
        {{{"kind", "profileSwitch"}, {"value", "p2"}}, "Move to Games.", "Games へ移動します。"},
        {{{"kind", "folder"}, {"value", "p9"}}, "Move to p9.", "p9 へ移動します。"},
        {{{"kind", "pageJump"}, {"value", ""}},
         "Jump to another profile or page.",
         "別のプロファイルまたはページへ移動します。"},
        {{{"kind", "previousPage"}}, "Move to the previous page.", "前のページへ移動します。"},
        {{{"kind", "nextPage"}}, "Move to the next page.", "次のページへ移動します。"},
        {{{"kind", "taskSwitch"}},
         "Switch to another running desktop app.",
         "別の実行中デスクトップアプリへ切り替えます。"},
        {{{"kind", "timer"}, {"duration", 90}}, "Wait for 90 seconds, then continue.", "90 秒待ってから次へ進みます。"},
        {{{"kind", "timer"}}, "Wait for 60 seconds, then continue.", "60 秒待ってから次へ進みます。"},
        {{{"kind", "periodic"}, {"interval", 2.5}}, "Repeat on a 2.5 minute cadence.", "2.5 分間隔で繰り返します。"},
        {{{"kind", "periodic"}}, "Repeat on a 5 minute cadence.", "5 分間隔で繰り返します。"},
        {{{"kind", "scraping"}, {"selector", ".price"}},
         "Scrape content using selector \".price\".",
         "セレクタ「.price」で内容を取得します。"},
        {{{"kind", "scraping"}}, "Fetch text from a web page.", "Web ページからテキストを取得します。"},
        {{{"kind", "keystroke"}, {"value", "ctrl+c"}},
         "Send ctrl+c to the active app.",
         "アクティブなアプリへ ctrl+c を送信します。"},
        {{{"value", "alt+tab"}}, "Send alt+tab to the active app.", "アクティブなアプリへ alt+tab を送信します。"},
        {{{"kind", "sensorAction"}, {"value", "shake"}},
         "Send shake to the active app.",
         "アクティブなアプリへ shake を送信します。"},
        {{{"kind", "keystroke"}},
         "Send a key combination to the active app.",
         "アクティブなアプリへキー入力を送信します。"},
        {Json(7), "Send a key combination to the active app.", "アクティブなアプリへキー入力を送信します。"},
    };
    // Both string tables live side by side for the whole loop, so the language comes from the
    // argument and no shared setting has to be switched between the two checks.
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    for (const auto &row : rows) {
        // Rows have no name of their own, so the step's JSON identifies the failing one.
        SCOPED_TRACE(row.step.dump());
        EXPECT_EQ(taskSummary(english, row.step, candidates, macroProfiles).toStdString(), row.english);
        EXPECT_EQ(taskSummary(japanese, row.step, candidates, macroProfiles).toStdString(), row.japanese);
    }
}

// Lengths are counted in UTF-16 units, as QString counts them. Up to 40 units pass whole; from 41
// on, at most 39 are kept and three dots are added, so a shortened text can be 42 units long.
TEST(MacroTasks, TruncatePreviewCutsAt39UnitsAndNeverSplitsAPair)
{
    // Exactly the longest text that passes whole. One more character gives 41 units, which leaves
    // 39 of them plus the dots.
    const QString forty(40, QLatin1Char('a'));
    // The character lies outside the basic plane and is stored as a surrogate pair. Half of it
    // alone is no valid character, which is why the cut has to move.
    const QString emoji = QString::fromUtf8("😀"); // two UTF-16 units
    const struct
    {
        const char *name;
        QString text;
        // For the blank row this is a null QString. Qt treats null and empty strings as equal, so
        // the row passes for either result.
        QString expected;
    } rows[] = {
        {"empty stays empty", QStringLiteral(" \n "), QString()},
        {"40 units whole", forty, forty},
        {"41 units cut", forty + QLatin1Char('b'), QString(39, QLatin1Char('a')) + QStringLiteral("...")},
        {"line feeds as spaces, trimmed", QStringLiteral("\n a\nb \n"), QStringLiteral("a b")},
        // The pair sits at units 39 and 40 (1-based): cut one earlier.
        {"pair at the cut", QString(38, QLatin1Char('a')) + emoji + QStringLiteral("tail"),
         QString(38, QLatin1Char('a')) + QStringLiteral("...")},
        // The pair ends at unit 39: kept whole.
        {"pair before the cut", QString(37, QLatin1Char('a')) + emoji + QStringLiteral("tail"),
         QString(37, QLatin1Char('a')) + emoji + QStringLiteral("...")},
        {"emoji within 40 units", QString(38, QLatin1Char('a')) + emoji, QString(38, QLatin1Char('a')) + emoji},
    };
    // Trace of the pair at the cut: 38 letters, 2 units of emoji and 4 of "tail" make 44. Keeping
    // 39 would end on the first half of the pair, so 38 are kept. With 37 letters the pair fills
    // units 38 and 39 and survives.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(truncatePreview(row.text), row.expected);
    }
}

TEST(MacroTasks, IconAndAccentByKind)
{
    // A selection of kinds covering the three icon styles, plus the unlisted sensorAction, which
    // takes the keyboard icon and the accent of a keystroke. Accents do not identify a kind:
    // actionRef and media share one, and so do pageJump and periodic.
    const struct
    {
        const char *kind;
        std::string_view ligature;
        MaterialIconStyle style;
        // Written as alpha, red, green, blue, two hex digits each, so the leading FF means fully
        // opaque.
        QRgb accent;
    } rows[] = {
        {"actionRef", "link", MaterialIconStyle::rounded, 0xFF326DFF},
        {"keystroke", "keyboard", MaterialIconStyle::outlined, 0xFF00A7A0},
        {"appLaunch", "rocket_launch", MaterialIconStyle::outlined, 0xFF19A96B},
        {"system", "power_settings_new", MaterialIconStyle::outlined, 0xFFD75A44},
        {"media", "play_circle_outline", MaterialIconStyle::filled, 0xFF326DFF},
        {"pageJump", "swap_horiz", MaterialIconStyle::rounded, 0xFFE1A13C},
        {"periodic", "repeat", MaterialIconStyle::outlined, 0xFFE1A13C},
        {"sensorAction", "keyboard", MaterialIconStyle::outlined, 0xFF00A7A0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        const MaterialIcon icon = taskIcon(row.kind);
        EXPECT_EQ(icon.ligature, row.ligature);
        EXPECT_EQ(icon.style, row.style);
        // rgba() keeps the colour's real alpha, while rgb() would report it as opaque, so a
        // translucent accent fails here.
        EXPECT_EQ(taskAccent(row.kind).rgba(), row.accent);
    }
}

TEST(MacroTasks, UpdateTaskFieldWritesOneKeyOfOneStep)
{
    // Every call below starts from this same constant list, so no expectation depends on an
    // earlier edit. The second step is a bare number, to show what happens to damaged data.
    const Json tasks = Json::parse(R"([{"kind":"keystroke","value":"ctrl+c","keys":["ctrl","c"]}, 5])");
    // Two spaces trim to nothing, and by default an empty value removes its key. removeKeys drops
    // "keys" in the same edit, which keeps a stored key list from outliving the text it belongs
    // to.
    EXPECT_EQ(updateTaskField(tasks, 0, "value", Json("  "), {.removeKeys = {"keys"}}).dump(),
              R"([{"kind":"keystroke"},5])");
    // A string is trimmed before it is stored. Without removeKeys the old "keys" stay beside the
    // new value, so a caller that changes the hotkey has to name them.
    EXPECT_EQ(updateTaskField(tasks, 0, "value", Json(" alt+f4 ")).dump(),
              R"([{"kind":"keystroke","value":"alt+f4","keys":["ctrl","c"]},5])");
    // A step that is no object keeps its place and becomes one.
    EXPECT_EQ(updateTaskField(tasks, 1, "value", Json("x")).dump(),
              R"([{"kind":"keystroke","value":"ctrl+c","keys":["ctrl","c"]},{"value":"x"}])");
    // A value that is no string is stored with its type: the result is the number 3 and not the
    // text "3".
    EXPECT_EQ(updateTaskField(tasks, 0, "amount", Json(3)).at(0).at("amount"), 3);
    // With removeWhenEmpty off, an empty string is kept as a real value, so the key exists and
    // at() does not throw.
    EXPECT_EQ(updateTaskField(tasks, 0, "mode", Json(""), {.removeWhenEmpty = false}).at(0).at("mode"), "");
    // The list has steps 0 and 1, so index 2 is out of range: the list comes back unchanged, with
    // no step appended.
    EXPECT_EQ(updateTaskField(tasks, 2, "value", Json("x")), tasks);
    // Something that is no array cannot hold steps and is handed back as it came.
    EXPECT_EQ(updateTaskField(Json("oops"), 0, "value", Json("x")), Json("oops"));
}

} // namespace
} // namespace bruneld
