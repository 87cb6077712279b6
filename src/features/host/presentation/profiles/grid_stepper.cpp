/*
 * Builds a pill with a label and value between a minus and a plus button, each press running the
 * handler last given to setState; the stepper neither changes nor limits the value itself.
 */
#include "features/host/presentation/profiles/grid_stepper.h"

#include "app/app_theme.h"
#include "features/host/presentation/tiles/material_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace bruneld {

GridStepper::GridStepper(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    // A plain QWidget subclass does not paint its style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the border and background do not spread to the label
    // and buttons inside.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
                      .arg(objectName, QColor::fromRgba(AppColors::chipBackground).name(),
                           QColor::fromRgba(AppColors::hairline).name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    const auto makeButton = [this](const char *suffix, std::string_view icon) {
        auto *button = new QToolButton(this);
        // this-> is needed because the constructor's parameter hides the method. A stepper named
        // rows gets rowsMinus and rowsPlus.
        button->setObjectName(this->objectName() + QLatin1String(suffix));
        button->setIcon(namedIcon(icon, QColor::fromRgba(AppColors::ink), 18));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    m_minus = makeButton("Minus", "remove");
    m_text = new QLabel(this);
    m_text->setFont(AppTheme::font(TextStyle::labelLarge));
    m_plus = makeButton("Plus", "add");
    layout->addWidget(m_minus);
    layout->addWidget(m_text);
    layout->addWidget(m_plus);
    connect(m_minus, &QToolButton::clicked, this, [this] {
        if (m_onDecrement)
            m_onDecrement();
    });
    connect(m_plus, &QToolButton::clicked, this, [this] {
        if (m_onIncrement)
            m_onIncrement();
    });
}

void GridStepper::setState(const QString &label, int value, std::function<void()> onDecrement,
                           std::function<void()> onIncrement)
{
    // The label Rows with the value 4 reads "Rows 4", and the buttons are announced as "Rows -"
    // and "Rows +".
    m_text->setText(label + QLatin1Char(' ') + QString::number(value));
    m_minus->setAccessibleName(label + QStringLiteral(" -"));
    m_plus->setAccessibleName(label + QStringLiteral(" +"));
    // Must come before the moves below: a moved-from std::function may be empty or not, so it can
    // no longer tell whether a handler was given.
    m_minus->setEnabled(bool(onDecrement));
    m_plus->setEnabled(bool(onIncrement));
    m_onDecrement = std::move(onDecrement);
    m_onIncrement = std::move(onIncrement);
}

} // namespace bruneld
