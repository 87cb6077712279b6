/*
 * Lists the quick presets a key-logic tile can offer and turns a chosen one into a new profile
 * value, leaving the one passed in unchanged. Two constant tables share their ids: one holds the
 * surfaces and the texts shown, the other the actions, links and settings to write. A confirmed
 * choice has its profile, slot and action checked against the current list, then its actions are
 * appended and their new ids written into the tile's payload. The trackpad preset has no recipe
 * and rewrites the payload alone. Apart from the two tables, built on first use, nothing is kept
 * between calls.
 */
#include "features/host/presentation/action_editor/key_logic/key_logic_presets.h"

#include "features/host/view_models/key_logic_surface.h"

#include <QUuid>

#include <cstdint>

namespace bruneld {

namespace {

// One action a preset creates, and the key-logic payload key that links to it.
struct PresetAction
{
    // Payload key such as "upActionId" that receives the new action's id. Wheel entries pass ""
    // here because wheel() fills it in.
    const char *link;
    ActionKind kind;
    const char *label;
    const char *subtitle;
    Json payload;
    // 64 bits wide, like `accent` below: a value such as 0xFF00BCD4 is 4278238420, which a signed
    // 32-bit integer cannot hold.
    std::int64_t icon;
    std::int64_t accent;
};

// Everything one preset does to a profile. Payload keys that a recipe does not name keep the value
// they had before.
struct PresetRecipe
{
    // Has to equal the id of an entry in keyLogicPresets(); a preset shown there without a recipe
    // here would change nothing but `updatedAt`. The view is unowned, so it must point at a
    // literal.
    std::string_view id;
    std::vector<PresetAction> actions;
    // Written into the key-logic payload after the links; `remove` goes before.
    std::vector<std::string_view> remove;
    // These overwrite the values already in the payload, including ones the user tuned.
    std::vector<std::pair<std::string, Json>> settings;
};

Json keys(const char *value)
{
    return Json{{"value", value}};
}

Json volumeStep(const char *direction)
{
    return Json{{"value", direction}, {"repeat", 1}};
}

Json pointer(const char *operation, int amount)
{
    return Json{{"operation", operation}, {"amount", amount}};
}

// Takes both actions by value so it can write their links before moving them into the recipe.
// wheel("volume", 18.0, up, down) gives two actions, clockwise first, no keys to remove and
// "stepThreshold" set to 18.0.
PresetRecipe wheel(std::string_view id, double step, PresetAction clockwise, PresetAction counterClockwise)
{
    clockwise.link = "clockwiseActionId";
    counterClockwise.link = "counterClockwiseActionId";
    return {id, {std::move(clockwise), std::move(counterClockwise)}, {}, {{"stepThreshold", step}}};
}

// The lambda runs once, on the first call, and the vector is never changed afterwards, so the
// pointers recipe() hands out stay valid.
const std::vector<PresetRecipe> &recipes()
{
    using K = ActionKind;
    constexpr std::int64_t mouseAccent = 0xFF00BCD4;
    constexpr std::int64_t diagonalIcon = 61315;
    static const std::vector<PresetRecipe> all = [] {
        std::vector<PresetRecipe> list;
        list.push_back(
            wheel("volume", 18.0, {"", K::volume, "音量+", "ボリュームを上げる", volumeStep("up"), 59077, 0xFF2196F3},
                  {"", K::volume, "音量\u2212", "ボリュームを下げる", volumeStep("down"), 59074, 0xFF2196F3}));
        list.push_back(wheel("zoom", 12.0, {"", K::keystroke, "拡大", "Ctrl + =", keys("ctrl+="), 59133, 0xFF4CAF50},
                             {"", K::keystroke, "縮小", "Ctrl + -", keys("ctrl+-"), 59134, 0xFF4CAF50}));
        list.push_back(wheel("brushSize", 10.0,
                             {"", K::keystroke, "ブラシ拡大", "] キー", keys("]"), 57619, 0xFFFF7043},
                             {"", K::keystroke, "ブラシ縮小", "[ キー", keys("["), 57619, 0xFFFF7043}));
        list.push_back(wheel("scroll", 20.0,
                             {"", K::keystroke, "スクロール↓", "↓ キー", keys("down"), 57495, 0xFF9C27B0},
                             {"", K::keystroke, "スクロール↑", "↑ キー", keys("up"), 57504, 0xFF9C27B0}));
        // The rotation keys depend on the application: the user fills them in.
        list.push_back(wheel("layerRotation", 15.0,
                             {"", K::keystroke, "レイヤー右回転", "アプリ依存", keys(""), 58688, 0xFFFF9800},
                             {"", K::keystroke, "レイヤー左回転", "アプリ依存", keys(""), 58687, 0xFFFF9800}));
        // Four sides only: the diagonals fall back to their two neighbours.
        const std::vector<std::string_view> diagonals{"upRightActionId", "downRightActionId", "downLeftActionId",
                                                      "upLeftActionId"};
        // The four diagonal keys are removed, not just left unset: a tile that had "mousePointer"
        // before would otherwise keep its diagonals linked to mouse moves while its sides send
        // arrow keys.
        list.push_back({"arrows",
                        {{"upActionId", K::keystroke, "上", "↑", keys("up"), 58198, 0xFF607D8B},
                         {"downActionId", K::keystroke, "下", "↓", keys("down"), 58195, 0xFF607D8B},
                         {"leftActionId", K::keystroke, "左", "←", keys("left"), 58196, 0xFF607D8B},
                         {"rightActionId", K::keystroke, "右", "→", keys("right"), 58197, 0xFF607D8B}},
                        diagonals,
                        {{"deadZone", 0.28}, {"repeatMs", 80}}});
        list.push_back({"wasd",
                        {{"upActionId", K::keystroke, "W", "W キー", keys("w"), 57504, 0xFF009688},
                         {"downActionId", K::keystroke, "S", "S キー", keys("s"), 57495, 0xFF009688},
                         {"leftActionId", K::keystroke, "A", "A キー", keys("a"), 57490, 0xFF009688},
                         {"rightActionId", K::keystroke, "D", "D キー", keys("d"), 57499, 0xFF009688}},
                        diagonals,
                        {{"deadZone", 0.28}, {"repeatMs", 80}}});
        // Links all eight directions and the tap, nine actions in all, so every diagonal left by
        // an earlier preset is overwritten and nothing needs removing.
        list.push_back(
            {"mousePointer",
             {{"tapActionId", K::mouse, "クリック", "左クリック", pointer("leftClick", 1), 62547, mouseAccent},
              {"upActionId", K::mouse, "マウス↑", "カーソル上移動", pointer("moveUp", 24), 58198, mouseAccent},
              {"upRightActionId", K::mouse, "マウス↗", "カーソル右上移動", pointer("moveUpRight", 24), diagonalIcon,
               mouseAccent},
              {"rightActionId", K::mouse, "マウス→", "カーソル右移動", pointer("moveRight", 24), 58197, mouseAccent},
              {"downRightActionId", K::mouse, "マウス↘", "カーソル右下移動", pointer("moveDownRight", 24), diagonalIcon,
               mouseAccent},
              {"downActionId", K::mouse, "マウス↓", "カーソル下移動", pointer("moveDown", 24), 58195, mouseAccent},
              {"downLeftActionId", K::mouse, "マウス↙", "カーソル左下移動", pointer("moveDownLeft", 24), diagonalIcon,
               mouseAccent},
              {"leftActionId", K::mouse, "マウス←", "カーソル左移動", pointer("moveLeft", 24), 58196, mouseAccent},
              {"upLeftActionId", K::mouse, "マウス↖", "カーソル左上移動", pointer("moveUpLeft", 24), diagonalIcon,
               mouseAccent}},
             {},
             {{"deadZone", 0.2}, {"repeatMs", 45}}});
        return list;
    }();
    return all;
}

// Returns null for an id without a recipe, which applyKeyLogicPreset treats as an unknown preset.
// The trackpad preset has none either and must be handled before this lookup.
const PresetRecipe *recipe(std::string_view id)
{
    for (const PresetRecipe &candidate : recipes())
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

// No actions: the tile itself becomes the host's trackpad.
void applyMagicTrackpad(Json &payload, const ActionDefinition &action)
{
    payload["controlSurface"] = "trackpad";
    // Links from an earlier preset or from manual editing go away here; the actions they pointed
    // at stay in the profile.
    payload.erase("tapActionId");
    for (std::string_view key : keyLogicTrackpadRouteKeys)
        payload.erase(std::string(key));
    payload["tapToClick"] = true;
    payload["clickPressure"] = 0.66;
    payload["gestureThreshold"] = 34.0;
    // Runs last, on a payload that is already marked as a trackpad.
    raiseSurfaceSpan(payload, action);
}

} // namespace

// The texts repeat numbers held in recipes(): changing the "volume" step from 18.0 also means
// changing "18°" in both of its confirmations, and the same goes for the repeat times. The order
// here is the order in which the presets are offered.
const std::vector<KeyLogicPreset> &keyLogicPresets()
{
    static const std::vector<KeyLogicPreset> all{
        {"volume", "wheel", QStringLiteral("🔊 音量"), QStringLiteral("音量 Up/Down を自動作成（ステップ: 18°）"),
         QStringLiteral("🔊 Volume"), QStringLiteral("Creates Volume Up / Down (step: 18°)")},
        {"zoom", "wheel", QStringLiteral("🔍 ズーム"), QStringLiteral("Ctrl+= / Ctrl+- を作成（ステップ: 12°）"),
         QStringLiteral("🔍 Zoom"), QStringLiteral("Creates Ctrl+= / Ctrl+- (step: 12°)")},
        {"brushSize", "wheel", QStringLiteral("🖌 ブラシサイズ"),
         QStringLiteral("] / [ を作成（ステップ: 10°）"), QStringLiteral("🖌 Brush Size"),
         QStringLiteral("Creates ] / [ (step: 10°)")},
        {"scroll", "wheel", QStringLiteral("↕ スクロール"), QStringLiteral("↓ / ↑ を作成（ステップ: 20°）"),
         QStringLiteral("↕ Scroll"), QStringLiteral("Creates ↓ / ↑ (step: 20°)")},
        {"layerRotation", "wheel", QStringLiteral("🔄 レイヤー回転"),
         QStringLiteral("回転アクションを作成（ステップ: 15°）"), QStringLiteral("🔄 Layer Rotation"),
         QStringLiteral("Creates rotation actions (step: 15°)")},
        {"arrows", "stick3d", QStringLiteral("⬆ 矢印キー"),
         QStringLiteral("上下左右の矢印キーを作成（リピート: 80ms）"), QStringLiteral("⬆ Arrow Keys"),
         QStringLiteral("Creates the up, down, left and right arrow keys (repeat: 80 ms)")},
        {"wasd", "stick3d", QStringLiteral("WASD 移動"), QStringLiteral("W/A/S/D を作成（リピート: 80ms）"),
         QStringLiteral("WASD Movement"), QStringLiteral("Creates W / A / S / D (repeat: 80 ms)")},
        {"mousePointer", "stick3d", QStringLiteral("マウス操作"),
         QStringLiteral("カーソル移動とクリックを作成（リピート: 45ms）"), QStringLiteral("Mouse Control"),
         QStringLiteral("Creates cursor moves and a click (repeat: 45 ms)")},
        {"magicTrackpad", "trackpad", QStringLiteral("Magic Trackpad"),
         QStringLiteral("このタイルをマルチタッチのトラックパッドにします。追加のアクションは作成せず、"
                        "PC のマウスを直接動かしてクリックします。"),
         QStringLiteral("Magic Trackpad"),
         QStringLiteral("Turns this tile into a multi-touch trackpad. No further actions are created: it moves and "
                        "clicks the PC's mouse itself.")},
    };
    return all;
}

// Each match is copied before its texts are swapped, so the shared table keeps its Japanese labels
// for the next caller. "wheel" gives five presets, "stick3d" three and "trackpad" one; any other
// surface gives an empty list.
std::vector<KeyLogicPreset> keyLogicPresetsFor(std::string_view surface, AppLanguage language)
{
    std::vector<KeyLogicPreset> offered;
    for (const KeyLogicPreset &preset : keyLogicPresets())
        if (preset.surface == surface) {
            offered.push_back(preset);
            // Only English replaces the texts; any other language value keeps the Japanese ones.
            if (language == AppLanguage::english) {
                offered.back().label = preset.englishLabel;
                offered.back().confirmation = preset.englishConfirmation;
            }
        }
    return offered;
}

std::string newPresetActionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

// Works on copies throughout. For "arrows" on a profile of five actions with the tile at slot 2,
// the new actions land at 5 to 8, the tile's payload gets their four ids, and the tile stays at
// slot 2 because actions are only appended.
Profile applyKeyLogicPreset(int slot, std::string_view presetId, const Profile &profile, TimePoint now,
                            const std::function<std::string()> &newId)
{
    if (slot < 0 || slot >= int(profile.actions.size()))
        return profile;
    // Refers into `profile`, not into the `actions` copy below, so it survives the reallocation
    // that push_back may cause.
    const ActionDefinition &keyLogic = profile.actions[std::size_t(slot)];
    // A payload that is not an object is replaced by an empty one, so the keyed writes below have
    // something to land in.
    Json payload = keyLogic.payload.is_object() ? keyLogic.payload : Json::object();
    std::vector<ActionDefinition> actions = profile.actions;
    if (presetId == magicTrackpadUseCase) {
        applyMagicTrackpad(payload, keyLogic);
    } else if (const PresetRecipe *found = recipe(presetId)) {
        std::vector<std::pair<std::string, std::string>> links;
        for (const PresetAction &made : found->actions) {
            ActionDefinition action{.id = newId(),
                                    .label = made.label,
                                    .subtitle = made.subtitle,
                                    .kind = made.kind,
                                    .iconCodePoint = made.icon,
                                    .accentValue = made.accent,
                                    .isEnabled = true,
                                    .payload = made.payload,
                                    .hapticPattern = HapticPattern::press};
            // The id has to be read before the action is moved away on the next statement.
            links.emplace_back(made.link, action.id);
            actions.push_back(std::move(action));
        }
        // Links first, then removals, then settings: a key named in both links and `remove` would
        // end up without its link, and a setting wins over both.
        for (const auto &[key, id] : links)
            payload[key] = id;
        for (std::string_view key : found->remove)
            payload.erase(std::string(key));
        for (const auto &[key, value] : found->settings)
            payload[key] = value;
    } else {
        return profile.copyWith({.updatedAt = now});
    }
    // Records which preset shaped the tile; both branches above reach this, an unknown preset does
    // not.
    payload["useCase"] = std::string(presetId);
    actions[std::size_t(slot)] = keyLogic.copyWith({.payload = std::move(payload)});
    return profile.copyWith({.actions = std::move(actions), .updatedAt = now});
}

// Finds the profile again by id because `profiles` may have changed while the confirmation was
// open. Each refusal returns before `newId` is called, so no ids are made for a preset that is not
// applied.
KeyLogicPresetOutcome applyConfirmedKeyLogicPreset(const std::vector<Profile> &profiles, std::string_view profileId,
                                                   int slot, std::string_view actionId, std::string_view presetId,
                                                   TimePoint now, const std::function<std::string()> &newId)
{
    // Points into `profiles`, so it is used only within this call.
    const Profile *current = nullptr;
    for (const Profile &candidate : profiles)
        if (candidate.id == profileId)
            current = &candidate;
    if (!current)
        return {.profile = std::nullopt, .reason = "its profile is gone"};
    if (slot < 0 || slot >= int(current->actions.size()))
        return {.profile = std::nullopt, .reason = "its slot is gone"};
    const ActionDefinition &held = current->actions[std::size_t(slot)];
    // The id catches a different action that moved into the slot; the kind catches the same action
    // turned into something else, whose payload must not receive key-logic keys.
    if (held.id != actionId || held.kind != ActionKind::keyLogic)
        return {.profile = std::nullopt, .reason = "the slot now holds another action"};
    return {.profile = applyKeyLogicPreset(slot, presetId, *current, now, newId), .reason = {}};
}

} // namespace bruneld
