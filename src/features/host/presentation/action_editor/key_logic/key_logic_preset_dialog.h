#pragma once

// The confirmation of a key-logic preset: a modal card titled with the chip's label, the
// preset's text, "キャンセル" and "適用" (Japanese in every language).

#include "features/host/presentation/action_editor/key_logic/key_logic_presets.h"

#include <functional>

class QWidget;

namespace bruneld {

class ModalCard;

// `applied` runs only after "適用", and only while `asker` exists; "キャンセル", Escape and a
// press outside the card run nothing.
ModalCard *confirmKeyLogicPreset(QWidget *asker, const KeyLogicPreset &preset, std::function<void()> applied,
                                 AppLanguage language = AppLanguage::japanese);

} // namespace bruneld
