// Pictures of the key-logic editor for review, one per control surface, under
// build/screenshots/inspector/; each is checked for what it must show, never pixel by pixel.

#include "app/app_fonts.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block_parts.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_chip.h"
#include "test_paths.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"
#include "support/glyph_check.h"

#include <QDir>
#include <QGlyphRun>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

namespace bruneld::test {
namespace {

// Every character of the text drawn with a real glyph of some font (emoji included), no boxes.
void expectNoMissingGlyphs(const QString &text, const QFont &font)
{
    // The layout has to be built to the end, with one line created between begin and end, before
    // it has glyph runs to give. A run covers glyphs of one font, so text that falls back to an
    // emoji font comes as several runs. Glyph index 0 is the font's glyph for a missing character,
    // the box this check looks for.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns())
        for (const auto index : run.glyphIndexes())
            EXPECT_NE(index, 0u) << text.toStdString() << " in " << run.rawFont().familyName().toStdString();
}

// The parameter is the name of a control surface, which goes into the action's payload, the
// picture's name and the choice of checks.
class KeyLogicScreenshots : public InspectorTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override { loadAppFonts(); }

    // The folder is created first, since saving an image does not create missing folders. Creating
    // it again for the next picture does no harm.
    static QString path(const QString &name)
    {
        const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots/inspector");
        QDir().mkpath(shots);
        return shots + QLatin1Char('/') + name + QStringLiteral(".png");
    }
};

TEST_P(KeyLogicScreenshots, SurfaceEditorWithItsPresets)
{
    // Held as a std::string so that the later comparisons with "button" and "stick3d" compare the
    // text; on the raw parameter they would compare pointers.
    const std::string surface = GetParam();
    ActionDefinition action = sampleAction("k", "Knob")
                                  .copyWith({.kind = ActionKind::keyLogic,
                                             .payload = Json{{"controlSurface", surface}, {"tapActionId", "a2"}}});
    open(sampleProfile({action, sampleAction("a2", "Paste")}), 0, {460, 1500});
    // The Behavior section at the top of the picture.
    auto *behavior = find<QWidget>(QStringLiteral("inspectorBehavior"));
    ASSERT_NE(behavior, nullptr);
    auto *scroll = find<QScrollArea>(QStringLiteral("actionInspectorBody"));
    QCoreApplication::processEvents(); // laid out before the place to scroll to is read
    // The section's top is mapped into the scrolled content, and 8 pixels are left above it: a
    // section at y 300 scrolls to 292. The scroll bar clamps a value beyond its range.
    scroll->verticalScrollBar()->setValue(behavior->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("keyLogic-") + QString::fromStdString(surface))));
    expectBodyFits();

    auto *presets = find<KeyLogicPresetBlock>(QStringLiteral("keyLogicPresets"));
    // A button has no presets block, so the case ends here, before the checks that need one.
    if (surface == "button") {
        EXPECT_EQ(presets, nullptr);
        return;
    }
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->isVisible());
    // Without a chip the loop below would pass without checking anything, and taking the last chip
    // further down would be undefined.
    ASSERT_FALSE(KeyLogicPresetBlockParts::chips(*presets).empty());
    for (KeyLogicPresetChip *chip : KeyLogicPresetBlockParts::chips(*presets)) {
        EXPECT_TRUE(chip->isVisible());
        EXPECT_TRUE(presets->rect().contains(chip->geometry())) << chip->text().toStdString();
        expectNoMissingGlyphs(chip->text(), chip->font());
    }
    expectRealGlyphs(*find<QLabel>(QStringLiteral("keyLogicPresetHeading")));
    if (surface == "stick3d")
        expectRealGlyphs(KeyLogicPresetBlockParts::chips(*presets).back()->text(),
                         KeyLogicPresetBlockParts::chips(*presets).back()->font());
}

// The surface itself becomes the end of the test's name, so a value added here must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Surfaces, KeyLogicScreenshots, ::testing::Values("button", "wheel", "stick3d", "trackpad"),
                         [](const auto &row) { return std::string(row.param); });

} // namespace
} // namespace bruneld::test
