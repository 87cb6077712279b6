/*
 * Draws a heading between two dividers with wrapped rows of preset chips, positioned by hand
 * instead of by a layout. One function, arrange(), both measures and places, so the reported
 * height and the real positions cannot drift apart. setInputs() rebuilds the chips only when the
 * presets differ, then places them; later resizes place them again.
 */
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block.h"

#include "app/app_theme.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_chip.h"

#include <QLabel>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int dividerGap = 10;

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // Makes Qt paint the style sheet's background on this plain widget.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #D6E0E8;"));
    return line;
}

} // namespace

KeyLogicPresetBlock::KeyLogicPresetBlock(QWidget *parent)
    : QWidget(parent)
    , m_topDivider(divider(this))
    , m_heading(new QLabel(this))
    , m_bottomDivider(divider(this))
{
    QFont headingFont = AppTheme::font(TextStyle::labelLarge);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    // Stays in place until setInputs() brings a heading that is not empty.
    m_heading->setText(QStringLiteral("クイック設定"));
    m_heading->setObjectName(QStringLiteral("keyLogicPresetHeading"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a parent layout ask heightForWidth(), since a narrower block needs more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void KeyLogicPresetBlock::setInputs(std::vector<KeyLogicPreset> presets,
                                    std::function<void(const KeyLogicPreset &)> onChosen, const QString &heading)
{
    // Replaced before the comparison below, because chips that are kept must still call the new
    // handler.
    m_onChosen = std::move(onChosen);
    if (!heading.isEmpty() && m_heading->text() != heading)
        m_heading->setText(heading);
    const bool same =
        std::equal(presets.begin(), presets.end(), m_presets.begin(), m_presets.end(),
                   [](const KeyLogicPreset &a, const KeyLogicPreset &b) { return a.id == b.id && a.label == b.label; });
    if (same)
        return;
    // Deleted later, not at once, since a chip may still be inside its own click when its handler
    // leads back here.
    for (KeyLogicPresetChip *chip : m_chips)
        chip->deleteLater();
    m_chips.clear();
    m_presets = std::move(presets);
    for (std::size_t i = 0; i < m_presets.size(); ++i) {
        auto *chip = new KeyLogicPresetChip(
            m_presets[i].label,
            [this, i] {
                // The chip may outlive the list for a moment (deleteLater); copy before calling out.
                if (i < m_presets.size() && m_onChosen) {
                    // The handler may call setInputs() and replace m_presets, which would leave a
                    // reference into it dangling.
                    const KeyLogicPreset preset = m_presets[i];
                    m_onChosen(preset);
                }
            },
            this);
        chip->setObjectName(QStringLiteral("keyLogicPreset_")
                            + QString::fromUtf8(m_presets[i].id.data(), qsizetype(m_presets[i].id.size())));
        // A child added to a parent that is already visible stays hidden until it is shown.
        chip->show();
        m_chips.push_back(chip);
    }
    updateGeometry();
    // Placed directly, because a block whose size does not change gets no resize event.
    arrange(width(), true);
}

// With width 100, a heading 16 high and chips 40, 50 and 30 wide and 20 high, the chips start at y
// 35. The first two end at 96; the third would start at 102, so it wraps to y 61. The lower
// divider lands at 91 and the result is 92.
int KeyLogicPresetBlock::arrange(int width, bool place) const
{
    int y = 0;
    if (place)
        m_topDivider->setGeometry(0, y, width, 1);
    y += 1 + dividerGap;
    const int headingHeight = m_heading->sizeHint().height();
    if (place)
        m_heading->setGeometry(0, y, width, headingHeight);
    y += headingHeight + 8;
    int x = 0;
    int rowHeight = 0;
    for (KeyLogicPresetChip *chip : m_chips) {
        const QSize size = chip->sizeHint();
        // The test on x keeps a chip wider than the block in its row; wrapping it would only add
        // an empty one.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + chipSpacing;
            rowHeight = 0;
        }
        // An overlong chip is cut to the block's width, and at least 1 is kept when that width is
        // zero.
        if (place)
            chip->setGeometry(x, y, std::min(size.width(), std::max(width, 1)), size.height());
        x += size.width() + chipSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    y += rowHeight + dividerGap;
    if (place)
        m_bottomDivider->setGeometry(0, y, width, 1);
    return y + 1;
}

int KeyLogicPresetBlock::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize KeyLogicPresetBlock::sizeHint() const
{
    const int width = std::max(this->width(), 240);
    return {width, heightForWidth(width)};
}

QSize KeyLogicPresetBlock::minimumSizeHint() const
{
    // No minimum width, so the block can shrink and wrap further.
    return {0, heightForWidth(std::max(width(), 1))};
}

void KeyLogicPresetBlock::resizeEvent(QResizeEvent *)
{
    arrange(width(), true);
}

} // namespace bruneld
