/*
 * Asks for confirmation before a preset is applied, by filling a choice card with the preset's own
 * label and text; the card is returned to the caller, and the outcome arrives through the
 * callback.
 */
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_dialog.h"

#include "app/app_strings.h"
#include "features/host/presentation/window/choice_card.h"

namespace bruneld {

ModalCard *confirmKeyLogicPreset(QWidget *asker, const KeyLogicPreset &preset, std::function<void()> applied,
                                 AppLanguage language)
{
    const AppStrings s(language);
    return askChoice(asker,
                     {.title = preset.label,
                      .text = preset.confirmation,
                      .choices = {{.label = s.t(QStringLiteral("Cancel"), QStringLiteral("キャンセル")),
                                   .objectName = QStringLiteral("keyLogicPresetCancel")},
                                  {.label = s.t(QStringLiteral("Apply"), QStringLiteral("適用")),
                                   .objectName = QStringLiteral("keyLogicPresetApply"),
                                   .look = Choice::Look::primary}},
                      .objectNamePrefix = QStringLiteral("keyLogicPreset")},
                     [applied = std::move(applied)](std::optional<int> index) {
                         // The index follows the order of the choices above: 0 is Cancel and 1 is
                         // Apply, so reordering them means changing this test. An empty index
                         // never equals 1, so leaving without a choice applies nothing.
                         if (index == 1 && applied)
                             applied();
                     });
}

} // namespace bruneld
