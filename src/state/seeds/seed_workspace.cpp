/*
 * Builds the demonstration data of a host: profiles full of ready-made actions, a pairing session
 * and the HostState that takes both. createSeedHostState reads the clock once and passes that time
 * on, so profile ages, the pairing expiry and the revision all count from the same instant. Small
 * builders fill the records, and fields they don't set keep their defaults. Literal ids tie the
 * parts together: a switch action names its target profile, and the pairing payload names the
 * host.
 */
#include "state/seeds/seed_workspace.h"

#include "shared/runtime/timer_source.h"

#include <QHostInfo>

#include <chrono>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

// Plain C strings, so joining one to a literal needs a std::string on one side, as in
// std::string("start ") + kSearchHome; two pointers cannot be added.
constexpr const char *kSearchHome = "https://www.google.com/";
constexpr const char *kCodeHostingHome = "https://github.com/";

// The payload's keys go with the kind: in this file appLaunch carries "path", shell "command" and
// keystroke "value". A payload written as {{"path", "notepad.exe"}} becomes a JSON object, because
// its elements are pairs that begin with a string. The haptic pattern and the enabled flag are not
// parameters; callers that need them set them on the result.
ActionDefinition action(std::string id, std::string label, std::string subtitle, ActionKind kind, std::int64_t icon,
                        std::int64_t accent, Json payload)
{
    ActionDefinition a;
    a.id = std::move(id);
    a.label = std::move(label);
    a.subtitle = std::move(subtitle);
    a.kind = kind;
    a.iconCodePoint = icon;
    a.accentValue = accent;
    a.payload = std::move(payload);
    return a;
}

// The subtitle is display text only; the keys come from `hotkey`. The two may differ: act-ps-006
// shows "Ctrl++" but stores "ctrl+plus".
ActionDefinition keystroke(std::string id, std::string label, std::string subtitle, std::int64_t icon,
                           std::int64_t accent, std::string hotkey)
{
    return action(std::move(id), std::move(label), std::move(subtitle), ActionKind::keystroke, icon, accent,
                  Json{{"value", std::move(hotkey)}});
}

// Takes and returns the action by value, so it can wrap action() right inside a profile's list.
ActionDefinition withHaptic(ActionDefinition a, HapticPattern pattern)
{
    a.hapticPattern = pattern;
    return a;
}

// The 3 by 5 grid has 15 cells and the longest list below has 8 actions, so each profile fits in
// one grid. Profiles that belong to no particular program leave process and title empty.
Profile profile(std::string id, std::string name, bool primary, TimePoint updatedAt,
                std::vector<ActionDefinition> actions, std::string process = {}, std::string title = {})
{
    Profile p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.actions = std::move(actions);
    p.isPrimary = primary;
    p.gridRows = 3;
    p.gridColumns = 5;
    p.currentPageNumber = 0;
    p.targetProcessName = std::move(process);
    p.targetWindowTitle = std::move(title);
    p.focusBeforeAction = true;
    p.updatedAt = updatedAt;
    return p;
}

} // namespace

// The order matters: prof-001 is both the first profile and the only primary one. Taking the
// front, as createSeedMobileState does, and resolving without a preference therefore pick the same
// profile.
std::vector<Profile> seedProfiles(TimePoint now)
{
    std::vector<Profile> profiles;

    profiles.push_back(profile("prof-001", "デスクツール", true, now - 240s,
                               {
                                   action("act-001", "メモ帳", "Notepadを起動", ActionKind::appLaunch, 984560,
                                          0xFF1456D9, {{"path", "notepad.exe"}}),
                                   action("act-002", "電卓", "Calculatorを起動", ActionKind::appLaunch, 61200,
                                          0xFF0E6D6B, {{"path", "calc.exe"}}),
                                   action("act-003", "ブラウザ", "Edgeでgoogle.comを開く", ActionKind::shell, 61775,
                                          0xFFBC7A08, {{"command", std::string("start ") + kSearchHome}}),
                                   action("act-004", "エクスプローラー", "ホームフォルダを開く", ActionKind::appLaunch,
                                          61584, 0xFFB54422, {{"path", "explorer.exe"}}),
                               }));

    // 86400 seconds make this profile one day old, the oldest of the six. The list is not sorted
    // by age.
    profiles.push_back(profile("prof-002", "システムツール", false, now - 86400s,
                               {
                                   action("act-011", "ペイント", "Paintを起動", ActionKind::appLaunch, 61186,
                                          0xFF1456D9, {{"path", "mspaint.exe"}}),
                                   action("act-012", "タスクマネージャー", "Task Managerを起動", ActionKind::appLaunch,
                                          61921, 0xFF1456D9, {{"path", "taskmgr.exe"}}),
                                   action("act-013", "コマンドプロンプト", "CMDを起動", ActionKind::appLaunch, 984701,
                                          0xFF0E6D6B, {{"path", "cmd.exe"}}),
                                   action("act-014", "設定", "Windows設定を開く", ActionKind::shell, 62318, 0xFFB54422,
                                          {{"command", "start ms-settings:"}}),
                               }));

    // act-adv-004 in the last profile switches to this one by its id, so a new id here must be
    // changed there too. The three volume actions are PowerShell expressions and depend on a shell
    // that understands them; prof-006 describes the same three with the volume kind instead.
    profiles.push_back(
        profile("prof-003", "PC操作", false, now - 7200s,
                {
                    action("act-pc-001", "Bluetooth設定", "ヘッドホン等の接続", ActionKind::shell, 61143, 0xFF1456D9,
                           {{"command", "start ms-settings:bluetooth"}}),
                    action("act-pc-002", "音量 UP", "システム音量を上げる", ActionKind::shell, 62632, 0xFF0E6D6B,
                           {{"command", "(New-Object -ComObject WScript.Shell).SendKeys([char]175)"}}),
                    action("act-pc-003", "音量 DOWN", "システム音量を下げる", ActionKind::shell, 62629, 0xFF0E6D6B,
                           {{"command", "(New-Object -ComObject WScript.Shell).SendKeys([char]174)"}}),
                    action("act-pc-004", "ミュート", "システム音量をミュート", ActionKind::shell, 62631, 0xFFB54422,
                           {{"command", "(New-Object -ComObject WScript.Shell).SendKeys([char]173)"}}),
                    action("act-pc-005", "Wi-Fi設定", "ネットワーク接続を開く", ActionKind::shell, 62668, 0xFFBC7A08,
                           {{"command", "start ms-settings:network-wifi"}}),
                    action("act-pc-006", "サウンド設定", "オーディオ出力先を変更", ActionKind::shell, 61677, 0xFF7C3AED,
                           {{"command", "start ms-settings:sound"}}),
                }));

    // Plus and minus are spelled as words in the hotkeys, because "+" already joins the keys: Ctrl
    // and the minus key are "ctrl+minus".
    profiles.push_back(
        profile("prof-004", "Photoshop / CLIP Studio", false, now - 21600s,
                {
                    keystroke("act-ps-001", "元に戻す", "Ctrl+Z", 62575, 0xFF1456D9, "ctrl+z"),
                    keystroke("act-ps-002", "やり直し", "Ctrl+Shift+Z", 62197, 0xFF1456D9, "ctrl+shift+z"),
                    keystroke("act-ps-003", "保存", "Ctrl+S", 62260, 0xFF0E6D6B, "ctrl+s"),
                    keystroke("act-ps-004", "ブラシ", "Bキー", 61186, 0xFFBC7A08, "b"),
                    keystroke("act-ps-005", "消しゴム", "Eキー", 61099, 0xFFB54422, "e"),
                    keystroke("act-ps-006", "ズームイン", "Ctrl++", 62684, 0xFF7C3AED, "ctrl+plus"),
                    keystroke("act-ps-007", "ズームアウト", "Ctrl+-", 62686, 0xFF7C3AED, "ctrl+minus"),
                    keystroke("act-ps-008", "レイヤー複製", "Ctrl+J", 61311, 0xFF0E6D6B, "ctrl+j"),
                },
                "Photoshop.exe", "Photoshop"));

    // Accept and reject are plain Tab and Escape, which mean something only to the window that has
    // the focus; the process and title at the end name the intended one. The backtick is written
    // "grave".
    profiles.push_back(profile(
        "prof-005", "VS Code", false, now - 3600s,
        {
            keystroke("act-vs-001", "ターミナル表示", "Ctrl+`", 984701, 0xFF1456D9, "ctrl+grave"),
            keystroke("act-vs-002", "コマンドパレット", "Ctrl+Shift+P", 62283, 0xFF1456D9, "ctrl+shift+p"),
            keystroke("act-vs-003", "ファイル検索", "Ctrl+P", 61741, 0xFF0E6D6B, "ctrl+p"),
            keystroke("act-vs-004", "Copilot Chat", "Ctrl+Shift+I (Copilot)", 62376, 0xFF7C3AED, "ctrl+shift+i"),
            keystroke("act-vs-005", "Accept (Allow)", "Copilot/Claude提案を承認", 57690, 0xFF1D7A43, "tab"),
            keystroke("act-vs-006", "提案を却下", "Escape", 61224, 0xFFB54422, "escape"),
            keystroke("act-vs-007", "保存", "Ctrl+S", 62260, 0xFF0E6D6B, "ctrl+s"),
            keystroke("act-vs-008", "サイドバー切替", "Ctrl+B", 62619, 0xFFBC7A08, "ctrl+b"),
        },
        "Code.exe", "Visual Studio Code"));

    // Built apart from the list because it needs a change that action() has no parameter for.
    // Json::array keeps "tasks" a list even with a single entry, the same shape as the two tasks
    // of act-adv-003.
    ActionDefinition shake =
        action("trigger-shake", "Shake Action", "シェイクで実行", ActionKind::macro, 59040, 0xFFB54422,
               {{"tasks", Json::array({{{"kind", "shell"}, {"command", "echo Shake detected!"}}})}});
    // Must come before the list below, which copies `shake`; a later change would not reach the
    // profile.
    shake.isEnabled = false;

    // Only the three volume actions get a haptic pattern; the others keep the default of
    // ActionDefinition.
    profiles.push_back(
        profile("prof-006", "高度な操作", false, now - 60s,
                {
                    withHaptic(action("act-adv-001", "音量 UP", "システム音量", ActionKind::volume, 59077, 0xFF1456D9,
                                      {{"value", "up"}}),
                               HapticPattern::pull),
                    withHaptic(action("act-adv-002", "音量 DOWN", "システム音量", ActionKind::volume, 59074, 0xFF1456D9,
                                      {{"value", "down"}}),
                               HapticPattern::pull),
                    withHaptic(action("act-adv-002b", "Mute", "音量ミュート切替", ActionKind::volume, 62631, 0xFF0E6D6B,
                                      {{"value", "mute"}}),
                               HapticPattern::pull),
                    action("act-adv-002c", "LCD", "ニュース表示", ActionKind::lcdTicker, 984721, 0xFFBC7A08,
                           {{"source", "custom"},
                            {"text", "QUILLET   NEXT STOP: CREATIVE CONTROL"},
                            {"scrollSpeed", 28},
                            {"separator", "   •   "}}),
                    action("act-adv-003", "開発環境起動", "VS Code + GitHub", ActionKind::macro, 58571, 0xFF0E6D6B,
                           {{"tasks", Json::array({{{"kind", "appLaunch"}, {"path", "code"}},
                                                   {{"kind", "webAccess"}, {"url", kCodeHostingHome}}})}}),
                    action("act-adv-004", "PC操作へ切替", "プロファイル変更", ActionKind::profileSwitch, 58917,
                           0xFFBC7A08, {{"value", "prof-003"}}),
                    action("act-adv-005", "天気予報", "スクレイピング", ActionKind::scraping, 61282, 0xFF7C3AED,
                           {{"url", std::string(kSearchHome) + "search?q=weather+tokyo"}, {"selector", "#wob_tm"}}),
                    shake,
                }));

    return profiles;
}

// The host id here must equal the one createSeedHostState gives the identity, as both are separate
// literals. The code and token are fixed, so each call returns the same ones; only the expiry and
// the host name vary.
PairingSession seedPairingSession(TimePoint now, const std::string &hostName)
{
    // 1500 seconds are 25 minutes. The session and its payload both take this value, so they
    // cannot disagree on when the pairing ends.
    const TimePoint expiresAt = now + 1500s;
    PairingPayload payload;
    payload.version = 1;
    payload.hostId = "host-001";
    payload.hostName = hostName;
    payload.urls = {"http://192.168.0.10:0"};
    payload.token = "demo-token-7f3k9q";
    payload.expiresAt = expiresAt;
    return PairingSession{.code = "QU-7F3K-9Q", .expiresAt = expiresAt, .payload = std::move(payload)};
}

std::unique_ptr<HostState> createSeedHostState(TimerSource &timers, HostAutomation &automation,
                                               HostState::Options options, QObject *parent)
{
    const TimePoint now = timers.now();
    HostIdentity identity{.id = "host-001", .name = QHostInfo::localHostName().toStdString()};
    // Made before `identity` is moved into the state below, since it still reads the name; after
    // the move the name could be empty.
    PairingSession session = seedPairingSession(now, identity.name);
    // The device list starts empty, so no phone counts as paired yet. The caller owns the result
    // even when `parent` is given, so it must let go of the state before that parent is destroyed,
    // or both would delete it.
    return std::make_unique<HostState>(std::move(session), std::vector<Device>{}, std::move(identity),
                                       seedProfiles(now), SyncRevision{.revision = 42, .updatedAt = now}, timers,
                                       automation, std::move(options), parent);
}

} // namespace bruneld
