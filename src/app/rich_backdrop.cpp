#include "app/rich_backdrop.h"

#include "app/app_theme.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bruneld {

namespace {

constexpr double pi = std::numbers::pi;

QColor withOpacity(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}

QPainterPath ribbon(double w, double y, double v, double c, double t)
{
    const double s = std::sin(2 * pi * t) * v * 0.32;
    QPainterPath path(QPointF(0, y + s));
    path.cubicTo(0.28 * w, y - v + s, 0.52 * w, y + v + s, w, y - 0.28 * v + s);
    path.lineTo(w, y + c - 0.1 * v + s);
    path.cubicTo(0.58 * w, y + c + v + s, 0.26 * w, y + c - v + s, 0, y + c + s);
    path.closeSubpath();
    return path;
}

QLinearGradient across(double w, std::initializer_list<QColor> stops)
{
    QLinearGradient gradient(0, 0, w, 0);
    const auto count = static_cast<double>(stops.size() - 1);
    int i = 0;
    for (const QColor &stop : stops)
        gradient.setColorAt(i++ / count, stop);
    return gradient;
}

} // namespace

BackdropColors defaultBackdropColors()
{
    return {QColor::fromRgba(0xFFEAF7F8), QColor::fromRgba(0xFFF7FBFE), QColor::fromRgba(0xFFE8EDF7)};
}

namespace backdrop {

double firstSlantedLineX(double t)
{
    return std::fmod(gridSpacing * t, gridSpacing) - gridSpacing;
}

double firstShallowLineY(double t)
{
    return std::fmod(gridSpacing * t * 0.55, gridSpacing) - gridSpacing;
}

double scanBandTop(double height, double t)
{
    return (height + 180) * t - 90;
}

double gradientRotation(double t)
{
    return 2 * pi * t * 0.05;
}

double eased(double linear)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(linear, 0.0, 1.0));
}

} // namespace backdrop

void paintRichBackdrop(QPainter &painter, const QRectF &area, double t, const BackdropColors &colors)
{
    using namespace backdrop;
    const double w = area.width(), h = area.height();
    painter.save();
    painter.setClipRect(area);
    painter.translate(area.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);

    // The corner-to-corner gradient, its axis turned about the centre.
    const QPointF centre(w / 2, h / 2);
    const double angle = gradientRotation(t);
    const auto turned = [&](QPointF p) {
        const QPointF d = p - centre;
        return centre + QPointF(d.x() * std::cos(angle) - d.y() * std::sin(angle),
                                d.x() * std::sin(angle) + d.y() * std::cos(angle));
    };
    QLinearGradient background(turned(QPointF(0, 0)), turned(QPointF(w, h)));
    background.setColorAt(0, colors[0]);
    background.setColorAt(0.5, colors[1]);
    background.setColorAt(1, colors[2]);
    painter.fillRect(QRectF(0, 0, w, h), background);

    const QRgb ink = AppColors::ink, teal = AppColors::primary, blue = AppColors::secondary,
               green = AppColors::green;
    painter.setPen(QPen(withOpacity(ink, 0.035), 1));
    for (double x = firstSlantedLineX(t); x < w; x += gridSpacing)
        painter.drawLine(QPointF(x, 0), QPointF(x + 0.24 * h, h));
    for (double y = firstShallowLineY(t); y < h; y += gridSpacing)
        painter.drawLine(QPointF(0, y), QPointF(w, y - 0.1 * w));

    painter.setPen(Qt::NoPen);
    painter.setBrush(across(w, {withOpacity(teal, 0.10), withOpacity(0xFFF7FBFE, 0.06), withOpacity(blue, 0.08)}));
    painter.drawPath(ribbon(w, 0.15 * h, 0.075 * h, 34, t));
    painter.setBrush(across(w, {withOpacity(blue, 0.05), withOpacity(green, 0.06), withOpacity(teal, 0.08)}));
    painter.drawPath(ribbon(w, 0.78 * h, 0.055 * h, 26, t));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(ink, 0.08), 1.1));
    QPainterPath upper(QPointF(0, h * (0.18 + 0.04 * t)));
    upper.quadTo(0.25 * w, h * (0.08 + 0.1 * t), 0.52 * w, h * (0.16 + 0.05 * t));
    upper.quadTo(0.78 * w, h * (0.26 - 0.05 * t), w, h * (0.14 + 0.06 * t));
    painter.drawPath(upper);
    QPainterPath lower(QPointF(0, h * (0.82 - 0.05 * t)));
    lower.quadTo(0.35 * w, h * (0.72 + 0.03 * t), 0.7 * w, h * (0.88 - 0.02 * t));
    lower.quadTo(0.88 * w, h * (0.93 - 0.04 * t), w, h * (0.84 - 0.03 * t));
    painter.drawPath(lower);

    // The band's gradient spans the whole area, so it shows most near mid-height.
    QLinearGradient band(0, 0, 0, h);
    band.setColorAt(0, Qt::transparent);
    band.setColorAt(0.5, withOpacity(ink, 0.035));
    band.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(0, scanBandTop(h, t), w, 76), band);
    painter.restore();
}

RichBackdrop::RichBackdrop(QWidget *parent, BackdropColors colors) : QWidget(parent), m_colors(colors)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One run forward and one back; the curve is applied to the linear value in both directions.
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(static_cast<int>(2 * cycle.count()));
    m_animation->setKeyValueAt(0.0, 0.0);
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setKeyValueAt(1.0, 0.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = backdrop::eased(value.toDouble());
        update();
    });
}

void RichBackdrop::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void RichBackdrop::freezeAt(double linear)
{
    m_frozen = true;
    m_animation->stop();
    m_t = backdrop::eased(linear);
    update();
}

void RichBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRichBackdrop(painter, rect(), m_t, m_colors);
}

void RichBackdrop::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_frozen)
        return;
    if (m_animation->state() == QAbstractAnimation::Paused)
        m_animation->resume();
    else if (m_animation->state() == QAbstractAnimation::Stopped)
        m_animation->start();
}

void RichBackdrop::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_animation->pause(); // no frames for a hidden screen
}

} // namespace bruneld
