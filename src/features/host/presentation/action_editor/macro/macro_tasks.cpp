/*
 * Describes the step kinds of a macro: their labels, starting values, icons, accent colours and
 * one-sentence summaries in English and Japanese. Everything is looked up by the kind string,
 * which taskKindOf takes from a stored step. The functions depend only on their arguments and on
 * constant tables, so they can be called in any order. An unknown kind gets the look, default
 * value and summary of a hotkey but keeps its own name as label. A new kind therefore needs an
 * entry in both arrays and in taskSummaries, a branch in defaultTaskForKind and its fields in
 * taskFields.
 */
#include "features/host/presentation/action_editor/macro/macro_tasks.h"

#include "domain/json_values.h"
#include "features/host/presentation/action_editor/macro/mouse_operation_choices.h"
#include "shared/runtime/qt_text.h"

#include <array>
#include <string_view>

namespace bruneld {

namespace {

// macroTaskKinds hands the kinds out in this order. The size is written by hand and has to grow
// with the list: a surplus entry fails to compile, while a missing one leaves a blank kind at the
// end.
constexpr std::array<MacroTaskKind, 20> kinds{{
    {"actionRef", "Linked Action"},
    {"keystroke", "Hotkey"},
    {"text", "Type Text"},
    {"appLaunch", "Open App"},
    {"shell", "Run Command"},
    {"system", "System"},
    {"webAccess", "Open Website"},
    {"media", "Media"},
    {"audio", "Audio"},
    {"mouse", "Mouse / Trackpad"},
    {"volume", "Volume"},
    {"profileSwitch", "Switch Profile"},
    {"folder", "Folder"},
    {"pageJump", "Page Move"},
    {"previousPage", "Previous Page"},
    {"nextPage", "Next Page"},
    {"taskSwitch", "Switch Apps"},
    {"timer", "Timer"},
    {"periodic", "Repeating Task"},
    {"scraping", "Web Scraping"},
}};

// The icon name still carries its style suffix, which chromeIcon splits off.
struct KindLook
{
    std::string_view kind;
    std::string_view icon;
    QRgb accent;
};

// QRgb is laid out as AARRGGBB, so the leading FF makes each colour opaque. Teal, for example, is
// red 00, green A7 and blue A0. The alpha matters because taskAccent keeps it.
constexpr QRgb teal = 0xFF00A7A0;
constexpr QRgb green = 0xFF19A96B;
constexpr QRgb red = 0xFFD75A44;
constexpr QRgb blue = 0xFF326DFF;
constexpr QRgb amber = 0xFFE1A13C;

// Kinds that share an accent stand together, but the order has no effect since lookOf compares
// names. As above, the size must match the entries: a blank one left at the end would match an
// empty kind and give it no icon name.
constexpr std::array<KindLook, 20> looks{{
    {"actionRef", "link_rounded", blue},
    {"text", "text_fields_outlined", teal},
    {"keystroke", "keyboard_outlined", teal},
    {"shell", "terminal_outlined", teal},
    {"appLaunch", "rocket_launch_outlined", green},
    {"webAccess", "language_outlined", green},
    {"system", "power_settings_new_outlined", red},
    {"scraping", "search_outlined", red},
    {"media", "play_circle_outline", blue},
    {"audio", "audio_file_outlined", blue},
    {"volume", "volume_up_outlined", blue},
    {"mouse", "mouse_outlined", blue},
    {"profileSwitch", "account_circle_outlined", amber},
    {"folder", "folder_open_outlined", amber},
    {"pageJump", "swap_horiz_rounded", amber},
    {"previousPage", "chevron_left_rounded", amber},
    {"nextPage", "chevron_right_rounded", amber},
    {"taskSwitch", "tab_outlined", amber},
    {"timer", "timer_outlined", amber},
    {"periodic", "repeat_outlined", amber},
}};

// The pointer leads into the constant table, so it stays valid and is never freed. Callers must
// handle nullptr, the answer for an unlisted kind.
const KindLook *lookOf(std::string_view kind)
{
    for (const KindLook &look : looks) {
        if (look.kind == kind)
            return &look;
    }
    return nullptr;
}

// The value's text form, "" when absent (a step that is no object has no values).
QString textOf(const Json &step, std::string_view key)
{
    return toQString(readText(step, key, Trim::no).value_or(std::string()));
}

// Text made only of spaces or line breaks comes back empty, which sends the summaries below to
// their general sentence.
QString preview(const Json &step, std::string_view key)
{
    return truncatePreview(textOf(step, key));
}

// The part after the last "\" or "/"; "" for a blank path.
QString fileName(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QString();
    // In "C:\Tools\app.exe" the last "\" is at 8 and "/" is absent (-1), so the cut is 8 and
    // mid(9) gives "app.exe". With no separator both are -1 and mid(0) returns the whole text. A
    // path that ends in a separator gives "".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const MacroTaskKind> macroTaskKinds()
{
    return kinds;
}

std::string_view macroTaskKindLabel(std::string_view kind)
{
    for (const MacroTaskKind &known : kinds) {
        if (known.kind == kind)
            return known.label;
    }
    // An unknown kind is shown by its own name. The result then views the caller's characters, so
    // it must not be kept longer than the string that was passed in.
    return kind;
}

// Writes the kind and the keys its fields edit, so a new step starts with the values its form
// shows. The result for "media" is {"kind":"media","operation":"playPause"}.
Json defaultTaskForKind(std::string_view kind, const std::vector<Profile> &profiles)
{
    Json step = Json::object();
    step["kind"] = std::string(kind);
    if (kind == "actionRef") {
        step["actionId"] = "";
    } else if (kind == "keystroke") {
        step["value"] = "";
    } else if (kind == "text") {
        step["text"] = "";
    } else if (kind == "appLaunch") {
        step["path"] = "";
    } else if (kind == "shell") {
        step["command"] = "";
    } else if (kind == "system") {
        // "lock" uses neither a path nor a process name; they are stored empty for the operations
        // that do.
        step["operation"] = "lock";
        step["path"] = "";
        step["processName"] = "";
    } else if (kind == "webAccess") {
        step["url"] = "https://";
    } else if (kind == "media") {
        step["operation"] = "playPause";
    } else if (kind == "audio") {
        step["mode"] = "play";
        step["path"] = "";
        step["processName"] = "";
    } else if (kind == "mouse") {
        step["operation"] = "leftClick";
        step["amount"] = 1;
    } else if (kind == "volume") {
        step["value"] = "up";
    } else if (kind == "profileSwitch" || kind == "folder" || kind == "pageJump") {
        // front() on an empty vector is undefined, hence the check. Without profiles the target is
        // "", which the summary words as a jump to another profile or page.
        step["value"] = profiles.empty() ? std::string() : profiles.front().id;
    } else if (kind == "previousPage" || kind == "nextPage" || kind == "taskSwitch") {
        // No options.
    } else if (kind == "timer") {
        step["duration"] = 60;
        step["label"] = "";
        step["resetMode"] = "auto";
        step["completionActionId"] = "";
    } else if (kind == "periodic") {
        step["interval"] = 5;
        step["label"] = "";
    } else if (kind == "scraping") {
        step["url"] = "https://";
        step["selector"] = "";
    } else {
        // An unlisted kind keeps its name but gets the hotkey's key, matching the last branch of
        // taskFields.
        step["value"] = "";
    }
    return step;
}

std::string taskKindOf(const Json &step)
{
    // Only a kind that cannot be read becomes "keystroke". An unknown name is returned unchanged,
    // and the lookups that receive it apply their own fallback.
    return readText(step, "kind", Trim::no).value_or("keystroke");
}

namespace {

// Bundles the lists so that the summary functions can share one signature and fit one table, even
// though most need neither list. It holds references and lives only as long as a taskSummary call.
struct TaskSummaryInputs
{
    const std::vector<ActionReferenceCandidate> &candidates;
    const std::vector<Profile> &profiles;
};

QString actionRefTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &inputs)
{
    const std::string id = readText(step, "actionId", Trim::no).value_or(std::string());
    // The first candidate with the stored id supplies the label. If none matches, as with an empty
    // id or an action no longer in the list, the general sentence below is used.
    for (const ActionReferenceCandidate &candidate : inputs.candidates) {
        if (candidate.action.id == id) {
            const QString label = quoted(QString::fromStdString(candidate.action.label));
            return s.t(QStringLiteral("Reuse ") + label + QStringLiteral(" as one step in this macro."),
                       label + QStringLiteral(" をこのマクロの 1 ステップとして再利用します。"));
        }
    }
    return s.t(QStringLiteral("Call another existing deck action from within this macro."),
               QStringLiteral("既存の別アクションをこのマクロ内から呼び出します。"));
}

// The pattern of most summaries: a filled field is quoted in the sentence, an empty one gives a
// general description. Both languages are built each time and s.t receives them in the order
// English, Japanese.
QString textTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    const QString text = preview(step, "text");
    if (!text.isEmpty())
        return s.t(QStringLiteral("Types ") + quoted(text) + QStringLiteral(" into the active app."),
                   QStringLiteral("アクティブなアプリへ「") + text + QStringLiteral("」を入力します。"));
    return s.t(QStringLiteral("Type a prepared text block into the active app."),
               QStringLiteral("アクティブなアプリへ定型テキストを入力します。"));
}

QString appLaunchTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    // Only the file name is shown, so a long folder path does not fill the sentence.
    const QString name = fileName(textOf(step, "path"));
    if (!name.isEmpty())
        return s.t(QStringLiteral("Launches ") + name + QStringLiteral("."), name + QStringLiteral(" を起動します。"));
    return s.t(QStringLiteral("Launch an executable or desktop application."),
               QStringLiteral("実行ファイルまたはデスクトップアプリを起動します。"));
}

QString shellTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    const QString command = preview(step, "command");
    if (!command.isEmpty())
        return s.t(QStringLiteral("Runs ") + quoted(command) + QStringLiteral("."),
                   QStringLiteral("「") + command + QStringLiteral("」を実行します。"));
    return s.t(QStringLiteral("Run a shell or PowerShell command."),
               QStringLiteral("シェルまたは PowerShell コマンドを実行します。"));
}

QString systemTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    const QString operation = textOf(step, "operation");
    if (operation == QStringLiteral("sleep"))
        return s.t(QStringLiteral("Put the workstation to sleep."), QStringLiteral("PC をスリープします。"));
    if (operation == QStringLiteral("shutdown"))
        return s.t(QStringLiteral("Shut down the workstation."), QStringLiteral("PC をシャットダウンします。"));
    if (operation == QStringLiteral("openPath"))
        return s.t(QStringLiteral("Open a file system path."), QStringLiteral("ファイルパスを開きます。"));
    if (operation == QStringLiteral("closeApp"))
        return s.t(QStringLiteral("Close a running application."), QStringLiteral("起動中アプリを終了します。"));
    // Covers "lock" and also a missing operation, in line with the default in taskFields.
    return s.t(QStringLiteral("Lock the workstation."), QStringLiteral("PC をロックします。"));
}

QString webAccessTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    const QString url = preview(step, "url");
    if (!url.isEmpty())
        return s.t(QStringLiteral("Open ") + url + QStringLiteral(" in the browser."),
                   url + QStringLiteral(" をブラウザで開きます。"));
    return s.t(QStringLiteral("Open a web page."), QStringLiteral("Web ページを開きます。"));
}

QString mediaTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    const QString operation = textOf(step, "operation");
    if (operation == QStringLiteral("next"))
        return s.t(QStringLiteral("Skip to the next track."), QStringLiteral("次のトラックへ進みます。"));
    if (operation == QStringLiteral("previous"))
        return s.t(QStringLiteral("Return to the previous track."), QStringLiteral("前のトラックへ戻ります。"));
    if (operation == QStringLiteral("stop"))
        return s.t(QStringLiteral("Stop the active media session."), QStringLiteral("再生中のメディアを停止します。"));
    // "playPause" and a missing operation end here, again as the form's default does.
    return s.t(QStringLiteral("Toggle play and pause."), QStringLiteral("再生と一時停止を切り替えます。"));
}

QString audioTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    // Tested before the path, because a step set to "stop" may still hold one and would otherwise
    // read as playing that file. The modes "play" and "soundboard" share the sentences below.
    if (textOf(step, "mode") == QStringLiteral("stop"))
        return s.t(QStringLiteral("Stop the configured audio player."),
                   QStringLiteral("設定された音声プレイヤーを停止します。"));
    const QString name = fileName(textOf(step, "path"));
    if (!name.isEmpty())
        return s.t(QStringLiteral("Play ") + name + QStringLiteral("."), name + QStringLiteral(" を再生します。"));
    return s.t(QStringLiteral("Play or trigger an audio asset."),
               QStringLiteral("音声アセットを再生または起動します。"));
}

QString volumeTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    const QString value = textOf(step, "value");
    if (value == QStringLiteral("down"))
        return s.t(QStringLiteral("Lower the system volume."), QStringLiteral("システム音量を下げます。"));
    if (value == QStringLiteral("mute"))
        return s.t(QStringLiteral("Toggle system mute."), QStringLiteral("システムミュートを切り替えます。"));
    // "up" is the default, so it needs no test of its own.
    return s.t(QStringLiteral("Raise the system volume."), QStringLiteral("システム音量を上げます。"));
}

QString mouseTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    // The fallback is the one taskFields and defaultTaskForKind use, so a step without an
    // operation is described as the click its dropdown shows.
    const std::string operation = readText(step, "operation", Trim::no).value_or("leftClick");
    const QString label = toQString(mouseOperationLabel(operation));
    return s.t(QStringLiteral("Run ") + label + QStringLiteral("."), label + QStringLiteral(" を実行します。"));
}

// profileSwitch, folder and pageJump: the target profile by name.
QString profileTargetTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &inputs)
{
    const QString value = textOf(step, "value");
    // Starts as the stored id, so a target whose profile is not in the list is still shown, by its
    // id. With value "p2" and a profile "p2" named "Games" it becomes "Games".
    QString target = value;
    for (const Profile &profile : inputs.profiles) {
        if (QString::fromStdString(profile.id) == value) {
            target = QString::fromStdString(profile.name);
            break;
        }
    }
    // The second test catches a profile that was found but has an empty name, which would leave a
    // gap in the sentence.
    if (!value.isEmpty() && !target.isEmpty())
        return s.t(QStringLiteral("Move to ") + target + QStringLiteral("."),
                   target + QStringLiteral(" へ移動します。"));
    return s.t(QStringLiteral("Jump to another profile or page."),
               QStringLiteral("別のプロファイルまたはページへ移動します。"));
}

QString previousPageTaskSummary(const AppStrings &s, const Json &, const TaskSummaryInputs &)
{
    return s.t(QStringLiteral("Move to the previous page."), QStringLiteral("前のページへ移動します。"));
}

QString nextPageTaskSummary(const AppStrings &s, const Json &, const TaskSummaryInputs &)
{
    return s.t(QStringLiteral("Move to the next page."), QStringLiteral("次のページへ移動します。"));
}

QString taskSwitchTaskSummary(const AppStrings &s, const Json &, const TaskSummaryInputs &)
{
    return s.t(QStringLiteral("Switch to another running desktop app."),
               QStringLiteral("別の実行中デスクトップアプリへ切り替えます。"));
}

QString timerTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    // The number is put in as text: a duration of 90 reads "Wait for 90 seconds, then continue.",
    // and a missing one reads as 60.
    const QString duration = toQString(readText(step, "duration", Trim::no).value_or("60"));
    return s.t(QStringLiteral("Wait for ") + duration + QStringLiteral(" seconds, then continue."),
               duration + QStringLiteral(" 秒待ってから次へ進みます。"));
}

QString periodicTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    // Falls back to 5, the interval its field and its default step start with.
    const QString interval = toQString(readText(step, "interval", Trim::no).value_or("5"));
    return s.t(QStringLiteral("Repeat on a ") + interval + QStringLiteral(" minute cadence."),
               interval + QStringLiteral(" 分間隔で繰り返します。"));
}

QString scrapingTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    // Only the selector decides the wording; the address is not part of this summary.
    const QString selector = preview(step, "selector");
    if (!selector.isEmpty())
        return s.t(QStringLiteral("Scrape content using selector ") + quoted(selector) + QStringLiteral("."),
                   QStringLiteral("セレクタ「") + selector + QStringLiteral("」で内容を取得します。"));
    return s.t(QStringLiteral("Fetch text from a web page."), QStringLiteral("Web ページからテキストを取得します。"));
}

// A keystroke, and any kind not listed.
QString keystrokeTaskSummary(const AppStrings &s, const Json &step, const TaskSummaryInputs &)
{
    // "Ctrl+C" reads "Send Ctrl+C to the active app." Only "value" is looked at, so a step holding
    // just the legacy "keys" list gets the general sentence.
    const QString value = preview(step, "value");
    if (!value.isEmpty())
        return s.t(QStringLiteral("Send ") + value + QStringLiteral(" to the active app."),
                   QStringLiteral("アクティブなアプリへ ") + value + QStringLiteral(" を送信します。"));
    return s.t(QStringLiteral("Send a key combination to the active app."),
               QStringLiteral("アクティブなアプリへキー入力を送信します。"));
}

using TaskSummaryFunction = QString (*)(const AppStrings &, const Json &, const TaskSummaryInputs &);

// Pairs a kind with a plain function pointer, which keeps the table constexpr.
struct TaskSummaryEntry
{
    std::string_view kind;
    TaskSummaryFunction summary;
};

// "keystroke" is left out because taskSummary uses its function for whatever is not found here.
// The three kinds that target a profile share one function. The size is deduced, so entries can be
// added freely and in any order.
constexpr TaskSummaryEntry taskSummaries[] = {
    {"actionRef", actionRefTaskSummary},
    {"text", textTaskSummary},
    {"appLaunch", appLaunchTaskSummary},
    {"shell", shellTaskSummary},
    {"system", systemTaskSummary},
    {"webAccess", webAccessTaskSummary},
    {"media", mediaTaskSummary},
    {"audio", audioTaskSummary},
    {"volume", volumeTaskSummary},
    {"mouse", mouseTaskSummary},
    {"profileSwitch", profileTargetTaskSummary},
    {"folder", profileTargetTaskSummary},
    {"pageJump", profileTargetTaskSummary},
    {"previousPage", previousPageTaskSummary},
    {"nextPage", nextPageTaskSummary},
    {"taskSwitch", taskSwitchTaskSummary},
    {"timer", timerTaskSummary},
    {"periodic", periodicTaskSummary},
    {"scraping", scrapingTaskSummary},
};

} // namespace

// The kind alone picks the function, which then reads its own keys from the step. The inputs only
// refer to the caller's lists, which is enough because the summary is finished before this
// returns.
QString taskSummary(const AppStrings &s, const Json &step, const std::vector<ActionReferenceCandidate> &candidates,
                    const std::vector<Profile> &profiles)
{
    const std::string kind = taskKindOf(step);
    const TaskSummaryInputs inputs{.candidates = candidates, .profiles = profiles};
    for (const TaskSummaryEntry &entry : taskSummaries)
        if (entry.kind == kind)
            return entry.summary(s, step, inputs);
    return keystrokeTaskSummary(s, step, inputs);
}

// Splits a name into ligature and style: "link_rounded" gives "link" in the rounded style.
// "play_circle_outline" ends in neither suffix, as "_outlined" has a final "d", so it stays whole
// and filled. Where the icon's fields are views they point into the characters of the name, which
// then has to outlive the icon; the names in the tables are literals and do.
MaterialIcon chromeIcon(std::string_view name)
{
    constexpr std::string_view outlined = "_outlined";
    constexpr std::string_view rounded = "_rounded";
    MaterialIcon icon{.codePoint = 0, .name = name, .ligature = name, .style = MaterialIconStyle::filled};
    if (name.ends_with(outlined)) {
        icon.ligature = name.substr(0, name.size() - outlined.size());
        icon.style = MaterialIconStyle::outlined;
    } else if (name.ends_with(rounded)) {
        icon.ligature = name.substr(0, name.size() - rounded.size());
        icon.style = MaterialIconStyle::rounded;
    }
    return icon;
}

MaterialIcon taskIcon(std::string_view kind)
{
    const KindLook *look = lookOf(kind);
    // The fallback is the keystroke's own icon, and the teal in taskAccent is likewise its accent.
    return chromeIcon(look ? look->icon : std::string_view("keyboard_outlined"));
}

QColor taskAccent(std::string_view kind)
{
    const KindLook *look = lookOf(kind);
    // fromRgba takes the alpha from the value, whereas the QColor constructor for a QRgb ignores
    // it.
    return QColor::fromRgba(look ? look->accent : teal);
}

QString truncatePreview(const QString &text)
{
    QString line = text;
    // Line breaks become spaces before trimming, so breaks at either end are removed as well and
    // do not count towards the length.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line = line.trimmed();
    // Sizes count UTF-16 units. A line of exactly 40 is kept whole; one of 41 is cut to 39 plus
    // three dots, 42 in all.
    if (line.size() <= 40)
        return line;
    // The last unit kept is at index 38, which exists because the line is longer than 40. If it is
    // the first half of a pair, as in an emoji, the cut moves to 38 and the result has 41 units.
    qsizetype cut = 39;
    // Never keep half of a surrogate pair.
    if (line.at(cut - 1).isHighSurrogate())
        --cut;
    return line.left(cut) + QStringLiteral("...");
}

} // namespace bruneld
