/*
 * Creates four small buttons over a widget area and turns a press on one into a column and row
 * delta for the owner's callback. One index ties everything together: the button table, the stored
 * buttons and the enabled, position and tooltip arrays in show must all keep the same order. show
 * can be called again and again, since it moves, updates and raises the same buttons, and hide
 * only puts them out of sight.
 */
#include "features/host/presentation/profiles/expand_controls.h"

#include "app/app_strings.h"
#include "features/host/presentation/tiles/material_icon_view.h"

#include <QToolButton>

namespace bruneld {

namespace {

const QString kEnabledStyle = QStringLiteral(
    "QToolButton { background: rgba(0, 167, 160, 46); border: 1px solid rgba(0, 167, 160, 87); border-radius: 10px; }"
    "QToolButton:pressed { background: rgba(0, 167, 160, 90); }");
const QString kDisabledStyle = QStringLiteral(
    "QToolButton { background: rgba(255, 255, 255, 20); border: 1px solid rgba(255, 255, 255, 28); border-radius: "
    "10px; }");

struct StepButton
{
    const char *name;
    std::string_view icon;
    int columnDelta;
    int rowDelta;
};

// A press changes one axis by one cell: expandRight sends (1, 0), shrinkHeight sends (0, -1). The
// accessors in the header rely on places 0 to 2.
constexpr std::array<StepButton, 4> kButtons{{
    {"expandRight", "add", 1, 0},
    {"shrinkWidth", "remove", -1, 0},
    {"expandDown", "add", 0, 1},
    {"shrinkHeight", "remove", 0, -1},
}};

} // namespace

ExpandControls::ExpandControls(QWidget *area, Step step) : QObject(area), m_step(std::move(step))
{
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        // The buttons are children of the area, not of this object, so the area deletes them and
        // their positions are in its coordinates.
        auto *button = new QToolButton(area);
        button->setObjectName(QLatin1String(kButtons[i].name));
        button->setFixedSize(expandButtonSize, expandButtonSize);
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
        // Copied into the handler, so a press needs no lookup by index.
        const StepButton stepButton = kButtons[i];
        connect(button, &QToolButton::clicked, this, [this, stepButton] {
            if (m_step)
                m_step(stepButton.columnDelta, stepButton.rowDelta);
        });
        m_buttons[i] = button;
    }
}

void ExpandControls::show(const AppStrings &strings, const ExpandControlsState &state,
                          const ExpandButtonPlacement &placement)
{
    const std::array<bool, 4> enabled{state.expandRight, state.shrinkWidth, state.expandDown, state.shrinkHeight};
    const std::array<QPointF, 4> at{placement.expandRight, placement.shrinkWidth, placement.expandDown,
                                    placement.shrinkHeight};
    const std::array<QString, 4> tips{strings.t(QStringLiteral("Expand to the right"), QStringLiteral("右へ拡張")),
                                      strings.t(QStringLiteral("Shrink width"), QStringLiteral("横幅を縮小")),
                                      strings.t(QStringLiteral("Expand downward"), QStringLiteral("下へ拡張")),
                                      strings.t(QStringLiteral("Shrink height"), QStringLiteral("高さを縮小"))};
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons[i];
        // Icon and style are rebuilt only when the enabled state flips. A new button is enabled by
        // default, so the missing icon is what gets it styled on the first call.
        if (button->isEnabled() != enabled[i] || button->icon().isNull()) {
            button->setEnabled(enabled[i]);
            QColor ink(Qt::white);
            if (!enabled[i])
                ink.setAlphaF(0.28f);
            button->setIcon(namedIcon(kButtons[i].icon, ink, 18));
            button->setStyleSheet(enabled[i] ? kEnabledStyle : kDisabledStyle);
        }
        button->setToolTip(tips[i]);
        button->setAccessibleName(tips[i]);
        button->move(at[i].toPoint());
        button->show();
        // A sibling widget created since the last call would otherwise lie on top of the button.
        button->raise();
    }
}

void ExpandControls::hide()
{
    for (QToolButton *button : m_buttons)
        button->hide();
}

} // namespace bruneld
