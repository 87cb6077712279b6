// Pictures of the step editor for review, in both languages, under build/screenshots/inspector/;
// each is checked for what it must show, never pixel by pixel.

#include "app/app_fonts.h"
#include "features/host/presentation/action_editor/fields/field_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/macro/macro_editor.h"
#include "features/host/presentation/action_editor/macro/macro_on_screen.h"
#include "test_paths.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"
#include "support/glyph_check.h"
#include "support/language_param.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>

namespace bruneld::test {
namespace {

// Runs once per language. The parameter decides the editor's language, the names of the sample
// actions, the texts expected and the file name.
class MacroEditorScreenshots : public InspectorTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // Both are set before shoot() opens the window, so the widgets are built with these fonts and
    // in this language.
    void SetUp() override
    {
        loadAppFonts();
        settings.setLanguage(GetParam());
    }

    bool japanese() const { return GetParam() == AppLanguage::japanese; }

    // The language is part of the name, macro.png beside macro-ja.png, so the two runs do not
    // overwrite each other's pictures.
    QString path(const QString &kind) const
    {
        const QString shots = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots/inspector");
        QDir().mkpath(shots);
        return shots + QLatin1Char('/') + kind + (japanese() ? QStringLiteral("-ja.png") : QStringLiteral(".png"));
    }

    // The inspector tall enough to show the whole step editor, grabbed with its content.
    void shoot(ActionKind kind, const char *tasks, const QString &name)
    {
        // The tasks are parsed from text and stored as they are, so malformed JSON throws here,
        // before a window is opened.
        ActionDefinition action = sampleAction("m1", japanese() ? "マクロ" : "Macro")
                                      .copyWith({.kind = kind,
                                                 .iconCodePoint = 0xf144, // keyboard_outlined
                                                 .payload = Json{{"tasks", Json::parse(tasks)}}});
        // The ids a2 and a3 are what the linked steps in the task lists refer to. These two
        // actions are also the ones counted as chips below.
        ActionDefinition paste = sampleAction("a2", japanese() ? "貼り付け" : "Paste");
        paste.iconCodePoint = 0xe192; // content_paste
        paste.accentValue = 0xFF19A96B;
        ActionDefinition mute = sampleAction("a3", japanese() ? "ミュート" : "Mute");
        mute.kind = ActionKind::volume;
        mute.iconCodePoint = 0xf4a7; // volume_off_outlined
        mute.accentValue = 0xFFE1A13C;
        open(sampleProfile({action, paste, mute}), 0, {460, 900});
        auto *body = find<QScrollArea>(QStringLiteral("actionInspectorBody"));
        // A failed assertion leaves only shoot(), not the test that called it, so the other
        // picture is still attempted.
        ASSERT_NE(body, nullptr);
        // The height follows the content's size hint, with 140 pixels for what surrounds the
        // scrolled body: a hint of 1200 gives a window 1340 high. The width stays at 460, because
        // another width would wrap the texts differently and change the height needed.
        window->resize(460, body->widget()->sizeHint().height() + 140);
        // The resize, then the wrapped texts at their final width.
        settleLayout();
        EXPECT_TRUE(window->grab().toImage().save(path(name)));
        expectBodyFits();

        auto *macro = find<MacroEditor>(QStringLiteral("macroEditor"));
        ASSERT_NE(macro, nullptr);
        const MacroOnScreen shown(macro);
        const std::vector<InspectorSectionCard *> steps = shown.stepCards();
        // Each step's fields whole, the last one (a reference picker) too.
        for (const InspectorSectionCard *card : steps) {
            // Forms are searched at any depth below the card, but only their direct children count
            // as fields; the inner parts of a field are not measured on their own.
            for (const InspectorForm *form : card->findChildren<InspectorForm *>()) {
                for (const QWidget *field : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                    // Hidden fields are passed over, since a layout gives them no room and their
                    // height says nothing.
                    if (field->isVisible()) {
                        // A field lower than its minimum hint has been squeezed by the layout and
                        // would be cut off in the picture.
                        EXPECT_GE(field->height(), field->minimumSizeHint().height())
                            << card->objectName().toStdString() << ' ' << field->objectName().toStdString();
                    }
                }
            }
        }
        EXPECT_TRUE(macro->isVisible());
        // Guards the use of steps[0] below, and shows that the loop above had cards to measure.
        ASSERT_FALSE(steps.empty());
        EXPECT_TRUE(shown.shortcutsCard()->isVisible());
        // The profile holds three actions, but the one being edited is not offered as a shortcut
        // to itself, which leaves two.
        EXPECT_EQ(shown.chips().size(), 2u);
        EXPECT_TRUE(steps[0]->isVisible());
        EXPECT_EQ(sectionTitle(shown.sequenceCard())->text(),
                  japanese() ? QStringLiteral("タスクシーケンス") : QStringLiteral("Task Sequence"));
        // Only the Japanese run checks these titles and subtitles for real glyphs, as a font
        // without those characters would show boxes while the text comparison above still passed.
        if (japanese()) {
            expectRealGlyphs(*sectionTitle(shown.sequenceCard()));
            expectRealGlyphs(*sectionSubtitle(shown.shortcutsCard()));
            expectRealGlyphs(*sectionSubtitle(steps[0]));
        }
    }
};

// Both kinds are shot in one test, each call opening the inspector anew with its own profile.
// Between them the lists cover eight steps, and the second ends with a linked action, so a
// reference picker is the lowest field in that picture.
TEST_P(MacroEditorScreenshots, MacroAndRandomAction)
{
    shoot(ActionKind::macro,
          R"([{"kind":"keystroke","value":"ctrl+c"},{"kind":"actionRef","actionId":"a2"},
              {"kind":"text","text":"Thanks for watching the stream today, see you next week!"},
              {"kind":"mouse","operation":"moveUp","amount":40},{"kind":"timer","duration":5}])",
          QStringLiteral("macro"));
    shoot(ActionKind::randomAction,
          R"([{"kind":"audio","path":"C:\\Sounds\\airhorn.wav"},{"kind":"media","operation":"next"},
              {"kind":"actionRef","actionId":"a3"}])",
          QStringLiteral("randomAction"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MacroEditorScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test
