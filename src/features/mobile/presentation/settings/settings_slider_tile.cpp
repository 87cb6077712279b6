/*
 * Shows a value as a slider that moves in whole steps, with m_scale turning steps into values and
 * back. The owner pushes a State in through setState, which rewrites only texts that differ and
 * moves the handle with its signals blocked. A move by the user travels the other way:
 * valueChanged carries the step, the scale makes it a value and m_onChanged receives it.
 */
#include "features/mobile/presentation/settings/settings_slider_tile.h"

#include "app/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace bruneld {

SettingsSliderTile::SettingsSliderTile(SliderScale scale, const char *name, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
    , m_trailing(new QLabel(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    setObjectName(QString::fromLatin1(name));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 6);
    outer->setSpacing(4);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setFont(AppTheme::font(TextStyle::titleMedium));
    m_subtitle->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(QColor::fromRgba(AppColors::muted).name()));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    top->addLayout(texts, 1);
    QFont bold = AppTheme::font(TextStyle::titleMedium);
    bold.setWeight(QFont::Bold);
    m_trailing->setFont(bold);
    m_trailing->setObjectName(QStringLiteral("value"));
    top->addWidget(m_trailing, 0, Qt::AlignVCenter);
    outer->addLayout(top);

    m_slider->setObjectName(QString::fromLatin1(name) + QStringLiteral("-slider"));
    // The slider holds step numbers, not values. With 20 divisions it has 21 stops, 0 to 20.
    m_slider->setRange(0, m_scale.divisions);
    m_slider->setSingleStep(1);
    // Qt's default page step is 10, which would skip several steps on a click in the groove or a
    // Page key.
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_slider->setStyleSheet(
        QStringLiteral(
            "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
            "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
            "QSlider::handle:horizontal { background: %2; width: 20px; margin: -8px 0; border-radius: 10px; }"
            "QSlider::sub-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background: %3; }")
            .arg(QColor::fromRgba(AppColors::hairline).name(), QColor::fromRgba(AppColors::primary).name(),
                 QColor::fromRgba(AppColors::muted).lighter(160).name()));
    outer->addWidget(m_slider);
    // Slider tracking is on by default in Qt, so a drag reports the steps it passes and not just
    // the one it ends on.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (m_slider->isEnabled() && m_onChanged)
            m_onChanged(m_scale.value(position));
    });
}

void SettingsSliderTile::setState(const State &state)
{
    if (m_title->text() != state.label) {
        m_title->setText(state.label);
        m_slider->setAccessibleName(state.label);
    }
    // A disabled tile without a hint still shows its value in the subtitle; only the bold value at
    // the right goes blank.
    const bool showHint = !state.enabled && !state.disabledHint.isEmpty();
    const QString subtitle = showHint ? state.disabledHint : state.valueText;
    if (m_subtitle->text() != subtitle)
        m_subtitle->setText(subtitle);
    const QString trailing = state.enabled ? state.valueText : QString();
    if (m_trailing->text() != trailing)
        m_trailing->setText(trailing);
    m_slider->setToolTip(state.valueText);
    m_slider->setEnabled(state.enabled);
    // Steps are compared, not values: a value that falls on the step already shown leaves the
    // handle alone.
    const int position = m_scale.position(state.value);
    if (m_slider->value() != position) {
        // The stored value coming back: not a move of the user's.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(position);
    }
}

} // namespace bruneld
