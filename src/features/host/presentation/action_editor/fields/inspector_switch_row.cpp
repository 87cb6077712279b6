/*
 * Draws an on/off switch and puts it in a row with two labels, where the owner holds the real
 * state. Clicks on the switch and clicks elsewhere on the row both end in report(), which undoes
 * the flip and passes the wanted value to the owner. The switch changes for good only when the
 * owner answers with setInputs.
 */
#include "features/host/presentation/action_editor/fields/inspector_switch_row.h"

#include "app/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace bruneld {

InspectorSwitch::InspectorSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InspectorSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 44 x 24 the track is 42 x 22 with radius 11, and the knob is 16 wide. Its left edge is at
    // 4 when off and at 43 - 3 - 16 = 24 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(hasFocus() ? QPen(QColor::fromRgba(AppColors::primary), 1.5) : Qt::NoPen);
    painter.setBrush(isChecked() ? QColor::fromRgba(AppColors::primary) : QColor(0xFFC5CED6));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 6;
    const qreal x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

InspectorSwitchRow::InspectorSwitchRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
    , m_subtitle(new QLabel(subtitle))
    , m_switch(new InspectorSwitch)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont titleFont = AppTheme::font(TextStyle::bodyMedium);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_subtitle->setFont(AppTheme::font(TextStyle::labelMedium));
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("color: #5C6773;"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_switch->setAccessibleName(title);
    m_switch->setObjectName(QStringLiteral("rowSwitch"));
    // The switch shows the owner's state: a click asks for the other one and the owner's
    // setInputs shows it.
    connect(m_switch, &QAbstractButton::clicked, this, [this] { report(); });
}

void InspectorSwitchRow::setInputs(bool on, OnToggled onToggled)
{
    m_onToggled = std::move(onToggled);
    // setChecked does not emit clicked(), so showing the owner's state never reports it back.
    m_switch->setChecked(on);
}

void InspectorSwitchRow::report()
{
    // clicked() already flipped the check mark; the value asked for is that one.
    const bool wanted = m_switch->isChecked();
    // Put back before the owner is called, as its setInputs may come within that call and must
    // have the last word. From off, a click gives wanted = true, the switch returns to off, and
    // the owner is asked for on.
    m_switch->setChecked(!wanted);
    if (m_onToggled)
        m_onToggled(wanted);
}

void InspectorSwitchRow::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void InspectorSwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the row cancels the click. Clicks on the switch itself are taken by the
    // button and do not arrive here, so one click reports once.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // report() expects the check mark already flipped, as after clicked(), so the row flips it
        // first.
        m_switch->setChecked(!m_switch->isChecked());
        report();
    }
}

} // namespace bruneld
