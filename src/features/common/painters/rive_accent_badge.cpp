/*
 * Loads an animation once, after the widget is first shown, then plays it from a timer or settles
 * on a static icon. The phase decides what is painted: it starts as loading, and load() moves it
 * to playing or fallback, where it stays. Both a file that cannot be opened and a decoder that
 * returns null lead to the fallback.
 */
#include "features/common/painters/rive_accent_badge.h"

#include "features/common/animation/rive_player.h"
#include "features/common/painters/material_icon_painter.h"
#include "shared/media/material_icons.h"
#include "shared/runtime/log.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTimer>

#include <utility>

namespace bruneld {

namespace {

constexpr std::uint32_t animationRounded = 0xf564;

} // namespace

RiveAccentBadge::RiveAccentBadge(int size, QString asset, QWidget *parent, std::unique_ptr<RiveDecoder> decoder)
    : QWidget(parent)
    , m_asset(std::move(asset))
    , m_decoder(decoder ? std::move(decoder) : createRiveDecoder())
{
    setFixedSize(size, size);
    m_frames = new QTimer(this);
    m_frames->setInterval(16);
    connect(m_frames, &QTimer::timeout, this, [this] {
        // Each tick advances by the nominal 16 / 1000.0 = 0.016 s, not by measured time. The
        // divisor is a double because an integer division would give 0.
        if (m_animation)
            m_animation->advance(m_frames->interval() / 1000.0);
        update();
    });
}

RiveAccentBadge::~RiveAccentBadge()
{
    // The timer is a child object, deleted only by the base class destructor after this class's
    // members are gone, so it is stopped first.
    m_frames->stop();
    m_animation.reset(); // the animation before the decoder that made it
}

void RiveAccentBadge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again each time the widget reappears; the flag keeps the file from being
    // loaded twice.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // After the first frame, so the badge shows its progress ring while the file loads.
    QTimer::singleShot(0, this, &RiveAccentBadge::load);
}

void RiveAccentBadge::load()
{
    const QString path = QDir::isAbsolutePath(m_asset) ? m_asset : QStringLiteral(":/rive/") + m_asset;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logLine("RiveAccentBadge", "Falling back to static badge: Unable to load asset: " + m_asset.toStdString() + " ("
                                       + file.errorString().toStdString() + ")");
        m_phase = Phase::fallback;
        update();
        return;
    }
    m_animation = m_decoder->decode(file.readAll());
    // Phase::playing is set only with an animation in hand, which is why paintEvent() uses
    // m_animation without a null check.
    m_phase = m_animation ? Phase::playing : Phase::fallback;
    if (m_animation)
        m_frames->start();
    update();
}

void RiveAccentBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    switch (m_phase) {
    case Phase::loading: {
        // An 18 pixel square in the middle, drawn in by 1 below so that the 2 pixel pen stays
        // inside it.
        const QRectF ring(box.center() - QPointF(9, 9), QSizeF(18, 18));
        QPen pen(QColor(255, 255, 255, 180), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
        break;
    }
    case Phase::fallback: {
        QColor white(Qt::white);
        white.setAlphaF(0.7);
        // A fifth of the box is left free on each side, so a 40 pixel badge shows a 24 pixel icon.
        paintMaterialIcon(painter,
                          box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2),
                          materialIconForCodePoint(animationRounded), white);
        break;
    }
    case Phase::playing:
        m_animation->paint(painter, box);
        break;
    }
}

} // namespace bruneld
