#include "features/host/presentation/action_editor/key_logic/key_logic_preset_dialog.h"

#include "features/host/presentation/window/choice_card.h"

namespace bruneld {

ModalCard *confirmKeyLogicPreset(QWidget *asker, const KeyLogicPreset &preset, std::function<void()> applied)
{
    return askChoice(
        asker,
        {.title = preset.label,
         .text = preset.confirmation,
         .choices = {{.label = QStringLiteral("キャンセル"), .objectName = QStringLiteral("keyLogicPresetCancel")},
                     {.label = QStringLiteral("適用"),
                      .objectName = QStringLiteral("keyLogicPresetApply"),
                      .look = Choice::Look::primary}},
         .objectNamePrefix = QStringLiteral("keyLogicPreset")},
        [applied = std::move(applied)](std::optional<int> index) {
            if (index == 1 && applied)
                applied();
        });
}

} // namespace bruneld
