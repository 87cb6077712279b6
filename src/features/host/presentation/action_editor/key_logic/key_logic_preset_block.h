#pragma once

// The key-logic editor's quick settings: a heading between two thin dividers and one chip per
// preset of the surface, wrapped into rows.

#include "features/host/presentation/action_editor/key_logic/key_logic_presets.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace bruneld {

class KeyLogicPresetChip;

class KeyLogicPresetBlock final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chipSpacing = 6;

    explicit KeyLogicPresetBlock(QWidget *parent = nullptr);

    // Chips for `presets`, in order; a press hands its preset to `onChosen`.
    void setInputs(std::vector<KeyLogicPreset> presets, std::function<void(const KeyLogicPreset &)> onChosen,
                   const QString &heading = {});

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct KeyLogicPresetBlockParts;

    const std::vector<KeyLogicPresetChip *> &chips() const { return m_chips; }

    // Places the chips for `width` (when `place`) and answers the height it takes.
    int arrange(int width, bool place) const;

    QWidget *m_topDivider;
    QLabel *m_heading;
    QWidget *m_bottomDivider;
    std::vector<KeyLogicPreset> m_presets;
    std::vector<KeyLogicPresetChip *> m_chips;
    std::function<void(const KeyLogicPreset &)> m_onChosen;
};

} // namespace bruneld
