/*
 * Turns an action into the words and icon names the inspector displays, and turns typed link text
 * back into an optional value. The functions hold no state and touch no widgets; their results
 * depend only on their arguments. The visual mode is decided in one place, visualModeOf, from
 * which the mode's label and icon both follow. The kind sentence depends on the action's kind
 * alone, except for keyLogic, where the payload is read as well.
 */
#include "features/host/presentation/action_editor/inspector/action_inspector_texts.h"

#include "shared/payloads/key_logic_payload.h"

namespace bruneld {

namespace {

// False for a missing path, for "" and for "   ". Only the text is looked at: a path to a file
// that does not exist still counts as set.
bool isSetAndNotBlank(const std::optional<std::string> &path)
{
    return path && !QString::fromStdString(*path).trimmed().isEmpty();
}

// Picks the sentence by the control surface that keyLogicControlSurface reads from the payload.
// Three surfaces have their own text, and any other value falls through to the general gesture
// sentence, so a new surface gets that one until a branch is added here.
QString keyLogicSummary(const AppStrings &s, const Json &payload)
{
    const std::string surface = keyLogicControlSurface(payload);
    if (surface == "wheel")
        return s.t(QStringLiteral("Rotate a touchscreen wheel to trigger linked actions."),
                   QStringLiteral("タッチホイールを回して、リンクしたアクションを実行します。"));
    if (surface == "stick3d")
        return s.t(QStringLiteral("Drag a virtual 3D stick to route directions to linked actions."),
                   QStringLiteral("仮想 3D スティックを倒して、方向ごとのアクションへ分岐します。"));
    if (surface == "trackpad")
        return s.t(QStringLiteral("Turn this tile into a trackpad surface for scrolling, page moves, pinching, "
                                  "pressure clicks and app gestures."),
                   QStringLiteral("このタイルをトラックパッド面にして、スクロール、ページ移動、ピンチ、"
                                  "感圧クリック、アプリ操作のジェスチャーに使います。"));
    return s.t(QStringLiteral("Use gestures as routing inputs to other actions."),
               QStringLiteral("ジェスチャーを使って他アクションへ分岐します。"));
}

} // namespace

// The order of the tests is the precedence. With both paths filled in, Rive wins and the image
// path is ignored; with a Rive path of "  " and an image path of "a.png", the result is Image.
VisualMode visualModeOf(const ActionDefinition &action)
{
    if (isSetAndNotBlank(action.rivePath))
        return VisualMode::rive;
    if (isSetAndNotBlank(action.imagePath))
        return VisualMode::image;
    return VisualMode::material;
}

QString visualModeLabel(const AppStrings &strings, const ActionDefinition &action)
{
    // There is no default case, so compilers that check enum switches can point here when a mode
    // is added. Material leaves the switch and uses the return below it, which also gives the
    // function a result on every path.
    switch (visualModeOf(action)) {
    case VisualMode::rive:
        // A format name, so it is not translated.
        return QStringLiteral("Rive");
    case VisualMode::image:
        return strings.t(QStringLiteral("Image"), QStringLiteral("画像"));
    case VisualMode::material:
        break;
    }
    return strings.t(QStringLiteral("Material"), QStringLiteral("標準"));
}

// Takes the mode instead of the action, so a caller with an action passes it through visualModeOf
// first. The views point at string literals, which live as long as the program, so they can be
// kept without copying.
std::string_view visualModeIcon(VisualMode mode)
{
    switch (mode) {
    case VisualMode::rive:
        return "animation";
    case VisualMode::image:
        return "image";
    case VisualMode::material:
        break;
    }
    return "palette";
}

// The sentence describes the kind in general, not how this action is set up: a volume action reads
// the same whether it changes the level or mutes. Both languages are handed to s.t together, so a
// new kind needs its two texts side by side here.
QString kindSummary(const AppStrings &s, const ActionDefinition &action)
{
    switch (action.kind) {
    case ActionKind::keystroke:
        return s.t(QStringLiteral("Capture a shortcut or define a sequential key pattern."),
                   QStringLiteral("ショートカットまたは連続キー入力を設定します。"));
    case ActionKind::shell:
        return s.t(QStringLiteral("Run a shell or PowerShell command from this button."),
                   QStringLiteral("このボタンからシェルまたは PowerShell コマンドを実行します。"));
    case ActionKind::appLaunch:
        return s.t(QStringLiteral("Launch a desktop app and optionally reuse its extracted icon."),
                   QStringLiteral("デスクトップアプリを起動し、必要に応じて抽出したアイコンを使えます。"));
    case ActionKind::macro:
        return s.t(QStringLiteral("Chain multiple tasks into a single button press."),
                   QStringLiteral("複数の処理を 1 つのボタンに連結します。"));
    case ActionKind::toggle:
        return s.t(QStringLiteral("Alternate between ON and OFF linked actions."),
                   QStringLiteral("ON と OFF のリンク先アクションを交互に切り替えます。"));
    case ActionKind::volume:
        return s.t(QStringLiteral("Adjust system volume or toggle mute."),
                   QStringLiteral("システム音量の上下またはミュート切替を行います。"));
    case ActionKind::volumeKnob:
        return s.t(QStringLiteral("Legacy compatibility settings for older volume knob actions."),
                   QStringLiteral("旧 Volume Knob アクション互換用の設定です。"));
    case ActionKind::lcdTicker:
        return s.t(QStringLiteral("Configure scrolling text, market feeds, or RSS headlines."),
                   QStringLiteral("スクロールテキスト、マーケット表示、RSS 見出しを設定します。"));
    case ActionKind::timer:
        return s.t(QStringLiteral("Run a countdown and optionally trigger another action at completion."),
                   QStringLiteral("カウントダウン終了時に別アクションを起動できます。"));
    case ActionKind::periodic:
        return s.t(QStringLiteral("Repeat a routine on a fixed interval."),
                   QStringLiteral("一定間隔で処理を繰り返します。"));
    case ActionKind::webAccess:
        return s.t(QStringLiteral("Open a web page in the system browser."),
                   QStringLiteral("システムブラウザで Web ページを開きます。"));
    case ActionKind::scraping:
        return s.t(QStringLiteral("Show scraped text or image cards on the tile and optionally keep it refreshed."),
                   QStringLiteral("取得したテキストや画像カードをタイルに表示し、必要なら自動更新します。"));
    // These three kinds share a sentence that covers both changing profile and jumping to a page,
    // so the summary alone does not tell them apart.
    case ActionKind::profileSwitch:
    case ActionKind::folder:
    case ActionKind::pageJump:
        return s.t(QStringLiteral("Move to another profile or jump directly to a page."),
                   QStringLiteral("別プロファイルへ切り替えるか、指定ページへ移動します。"));
    case ActionKind::taskSwitch:
        return s.t(QStringLiteral("Cycle between desktop apps using the system task switcher."),
                   QStringLiteral("システムのタスク切替でデスクトップアプリを巡回します。"));
    case ActionKind::sensorAction:
        return s.t(QStringLiteral("Trigger behavior from a sensor-driven value."),
                   QStringLiteral("センサー値を使って動作を分岐させます。"));
    case ActionKind::handSignAction:
        return s.t(QStringLiteral("Bind this button to a hand sign or gesture value."),
                   QStringLiteral("ハンドサインやジェスチャー値に紐づけます。"));
    case ActionKind::system:
        return s.t(QStringLiteral("Run workstation actions like lock, sleep, or path open."),
                   QStringLiteral("ロック、スリープ、パス起動などのシステム操作を行います。"));
    case ActionKind::text:
        return s.t(QStringLiteral("Send a prepared text block to the active app."),
                   QStringLiteral("アクティブなアプリに定型テキストを送信します。"));
    case ActionKind::media:
        return s.t(QStringLiteral("Control playback on the active media session."),
                   QStringLiteral("現在のメディア再生を操作します。"));
    case ActionKind::audio:
        return s.t(QStringLiteral("Play or stop a local audio file or soundboard item."),
                   QStringLiteral("ローカル音声ファイルやサウンドボードを再生・停止します。"));
    case ActionKind::mouse:
        return s.t(QStringLiteral("Send cursor movement, clicks, scroll, zoom, or app switching commands."),
                   QStringLiteral("カーソル移動、クリック、スクロール、ズーム、アプリ切替を送信します。"));
    case ActionKind::randomAction:
        return s.t(QStringLiteral("Choose one linked task at random each time."),
                   QStringLiteral("押すたびにリンク済みタスクから 1 つをランダム実行します。"));
    case ActionKind::hotkeySwitch:
        return s.t(QStringLiteral("Alternate between ON and OFF hotkey combinations."),
                   QStringLiteral("ON と OFF のホットキーを交互に切り替えます。"));
    // Paging kinds are grouped too, although the indicator shows the page state; the sentence
    // names both uses.
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::pageIndicator:
        return s.t(QStringLiteral("Navigate between pages or show the current page state."),
                   QStringLiteral("ページ移動または現在ページの表示を行います。"));
    // The one kind whose payload matters: editing its control surface can change the summary while
    // the kind stays the same.
    case ActionKind::keyLogic:
        return keyLogicSummary(s, action.payload);
    }
    // Reached only when the value matches none of the cases, for instance a kind added to the enum
    // but not here. The header then shows an empty summary line. Leaving out a default case lets
    // the compiler warn about such a gap.
    return QString();
}

// Gives either a non-empty string or nullopt, never an empty string, so a caller can tell whether
// a link is set by has_value() alone. "  abc " gives "abc", and both "" and "   " give nullopt.
// Spaces inside the text are kept.
std::optional<std::string> emptyToNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The result is UTF-8, the same encoding QString::fromStdString expects when the stored text
    // is read back.
    return trimmed.toStdString();
}

} // namespace bruneld
