/*
 * Checks the texts the inspector shows for an action: the visual mode label, the one-sentence
 * summary of its kind, and the helper that turns blank input into no value. The label tests build
 * a fresh ActionDefinition for each table row and pass it through the same function with the
 * English and then the Japanese strings. The two AppStrings constants are shared by the tests and
 * never changed, and a failing row is told by its name or index.
 */
#include "features/host/presentation/action_editor/inspector/action_inspector_texts.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

const AppStrings english(AppLanguage::english);
const AppStrings japanese(AppLanguage::japanese);

// A Rive path wins over an image path, and a path of nothing but whitespace counts as absent: rive
// " \t" with image "/i/a.png" gives Image. With neither path left, the label falls back to
// Material.
TEST(ActionInspectorTexts, VisualModeByRiveThenImage)
{
    const struct
    {
        const char *name;
        std::optional<std::string> rive;
        std::optional<std::string> image;
        const char *english;
        const char *japanese;
    } rows[] = {
        {"nothing", std::nullopt, std::nullopt, "Material", "標準"},
        {"blank both", "  ", " ", "Material", "標準"},
        {"blank rive, image", " \t", "/i/a.png", "Image", "画像"},
        {"rive and image", "a.riv", "/i/a.png", "Rive", "Rive"},
        {"rive only", "a.riv", std::nullopt, "Rive", "Rive"},
    };
    for (const auto &row : rows) {
        ActionDefinition action;
        action.rivePath = row.rive;
        action.imagePath = row.image;
        EXPECT_EQ(visualModeLabel(english, action), QString::fromUtf8(row.english)) << row.name;
        EXPECT_EQ(visualModeLabel(japanese, action), QString::fromUtf8(row.japanese)) << row.name;
    }
}

// Only keyLogic rows vary the payload, because its sentence follows "controlSurface". A missing
// surface and an unknown one such as "joystick" both fall back to the gesture sentence instead of
// giving an empty text.
TEST(ActionInspectorTexts, KindSummaryPerKindAndKeyLogicSurface)
{
    const struct
    {
        const char *name;
        ActionKind kind;
        Json payload;
        const char *english;
        const char *japanese;
    } rows[] = {
        {"keystroke", ActionKind::keystroke, Json::object(), "Capture a shortcut or define a sequential key pattern.",
         "ショートカットまたは連続キー入力を設定します。"},
        {"volumeKnob", ActionKind::volumeKnob, Json::object(),
         "Legacy compatibility settings for older volume knob actions.", "旧 Volume Knob アクション互換用の設定です。"},
        {"folder", ActionKind::folder, Json::object(), "Move to another profile or jump directly to a page.",
         "別プロファイルへ切り替えるか、指定ページへ移動します。"},
        {"pageIndicator", ActionKind::pageIndicator, Json::object(),
         "Navigate between pages or show the current page state.", "ページ移動または現在ページの表示を行います。"},
        {"hotkeySwitch", ActionKind::hotkeySwitch, Json::object(), "Alternate between ON and OFF hotkey combinations.",
         "ON と OFF のホットキーを交互に切り替えます。"},
        {"keyLogic wheel", ActionKind::keyLogic, Json{{"controlSurface", "wheel"}},
         "Rotate a touchscreen wheel to trigger linked actions.",
         "タッチホイールを回して、リンクしたアクションを実行します。"},
        {"keyLogic stick3d", ActionKind::keyLogic, Json{{"controlSurface", "stick3d"}},
         "Drag a virtual 3D stick to route directions to linked actions.",
         "仮想 3D スティックを倒して、方向ごとのアクションへ分岐します。"},
        {"keyLogic missing surface", ActionKind::keyLogic, Json::object(),
         "Use gestures as routing inputs to other actions.", "ジェスチャーを使って他アクションへ分岐します。"},
        {"keyLogic unknown surface", ActionKind::keyLogic, Json{{"controlSurface", "joystick"}},
         "Use gestures as routing inputs to other actions.", "ジェスチャーを使って他アクションへ分岐します。"},
    };
    for (const auto &row : rows) {
        ActionDefinition action;
        action.kind = row.kind;
        action.payload = row.payload;
        EXPECT_EQ(kindSummary(english, action), QString::fromUtf8(row.english)) << row.name;
        EXPECT_EQ(kindSummary(japanese, action), QString::fromUtf8(row.japanese)) << row.name;
    }
    // The trackpad sentence is our own wording; it must differ from the button one and exist in both.
    ActionDefinition trackpad;
    trackpad.kind = ActionKind::keyLogic;
    trackpad.payload = Json{{"controlSurface", "trackpad"}};
    EXPECT_TRUE(kindSummary(english, trackpad).contains(QStringLiteral("trackpad")));
    EXPECT_TRUE(kindSummary(japanese, trackpad).contains(QStringLiteral("トラックパッド")));
    // Every kind has its sentence in both languages.
    for (std::size_t i = 0; i < EnumTraits<ActionKind>::names.size(); ++i) {
        ActionDefinition action;
        // The cast relies on the enumerators counting up from 0 in step with the name table. A
        // kind added with its name is therefore checked here without a new row, and a sentence
        // left the same in both languages fails.
        action.kind = ActionKind(i);
        EXPECT_FALSE(kindSummary(english, action).isEmpty()) << i;
        EXPECT_NE(kindSummary(english, action), kindSummary(japanese, action)) << i;
    }
}

// Trimming touches only the ends: "  id-1 " becomes "id-1", while the space inside "a b" stays.
// Text that is empty after trimming, and a null QString, both give nullopt, so a caller never gets
// an empty string as an id.
TEST(ActionInspectorTexts, EmptyToNullTrims)
{
    EXPECT_EQ(emptyToNull(QStringLiteral("  id-1 ")), std::optional<std::string>("id-1"));
    EXPECT_EQ(emptyToNull(QStringLiteral(" \t ")), std::nullopt);
    EXPECT_EQ(emptyToNull(QString()), std::nullopt);
    EXPECT_EQ(emptyToNull(QStringLiteral("a b")), std::optional<std::string>("a b"));
}

} // namespace
} // namespace bruneld
