/*
 * Draws a timer as a progress ring around the time left, with a status chip and a label below, and
 * eases from one state to the next. New inputs become a view that sets the targets of the
 * animations, and each animation frame asks for a repaint. Painting first collects all visible
 * values into a key, so that an unchanged tile can reuse its picture. The content is laid out at a
 * natural size and scaled down to fit; ringRect() repeats that placement so that a passing second
 * repaints only the ring's area. Animations pause while the tile is hidden.
 */
#include "features/host/presentation/live_tiles/timer_tile.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "features/common/painters/live_tile_paint.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

const QColor finishedRed = QColor::fromRgba(0xFFD75A44);

// Lengths and font sizes in the natural layout, before paintTile() scales it to the tile.
struct TimerSizes
{
    double ring;
    double stroke;
    double disc;
    double countdown;
    double caption; // 0: none
    double status;
    double label;
};

TimerSizes sizesFor(bool compact)
{
    if (compact)
        return {78, 6, 78 - 18, 18, 0, 9, 10};
    return {96, 8, 96 - 22, 24, 10, 10, 11};
}

// Running is tested first, so a view that is both running and finished gets the running glow.
double glowFor(const DesktopTimerView &view)
{
    return view.running ? 0.18 : view.finished ? 0.24 : 0.10;
}

constexpr double chipGap = 8;
constexpr double timerLabelGap = 6;

} // namespace

TimerTile::TimerTile(AppStateScope &scope, QWidget *parent)
    : LiveTileContent(parent)
    , m_scope(scope)
    , m_arc(scope.timers(), [this] { update(); })
    , m_numberFade(scope.timers(), [this] { update(); })
    , m_glow(scope.timers(), [this] { update(); })
    , m_diameter(scope.timers(), [this] { update(); })
    , m_colourMix(scope.timers(), [this] { update(); })
{
    setObjectName(QStringLiteral("desktopTimerPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Both blends rest at 1: the current number is fully opaque and colour() gives m_toColour. A
    // change sets them to 0 and eases back to 1.
    m_numberFade.jumpTo(1);
    m_colourMix.jumpTo(1);
}

// Until the end m_view and m_inputs still hold the previous state, which the comparisons below
// rely on. They may be overwritten only after the last of these.
void TimerTile::setInputs(const LiveTileInputs &inputs)
{
    const DesktopTimerView view = desktopTimerView(inputs.action.payload, inputs.timerPayload);
    const QColor colour = view.finished ? finishedRed : inputs.accent;
    const TimerSizes sizes = sizesFor(inputs.compact);
    // The first view has nothing to ease from, so glow, size and colour start at their targets.
    // Only the arc starts at 0, from where it can sweep up to the progress.
    if (!m_hasView) {
        m_hasView = true;
        m_glow.jumpTo(glowFor(view));
        m_diameter.jumpTo(sizes.ring);
        m_fromColour = m_toColour = colour;
        m_previousCountdown = view.countdown;
        m_arc.jumpTo(0);
    }
    // A running timer's second goes by as one frame: the ring steps and the number changes in
    // place. Easing both every second kept the tile painting most of the time.
    const bool ticking = m_view.running && view.running;
    if (ticking) {
        m_arc.jumpTo(view.progress);
        m_numberFade.jumpTo(1);
        m_previousCountdown = view.countdown;
    } else {
        // A sweep already under way to the same progress is left alone; otherwise every refresh
        // would start its 420 ms again.
        if (view.progress != m_view.progress || !m_arc.isRunning())
            m_arc.animateTo(view.progress, 420ms, easeOutCubic);
        // An empty old countdown means no number was shown yet, so there is nothing to fade out.
        if (view.countdown != m_view.countdown && !m_view.countdown.isEmpty()) {
            m_previousCountdown = m_view.countdown;
            m_numberFade.jumpTo(0);
            m_numberFade.animateTo(1, 320ms);
        }
    }
    m_glow.animateTo(glowFor(view), 500ms, easeOutCubic);
    m_diameter.animateTo(sizes.ring, 500ms, easeOutCubic);
    if (colour != m_toColour) {
        // Starts from the blend now on screen, so a change in mid-transition does not jump: if red
        // comes when the mix is at 0.5, the new blend begins at that halfway colour. This must be
        // read before the target and the mix are reset.
        m_fromColour = mixColors(m_fromColour, m_toColour, m_colourMix.value());
        m_toColour = colour;
        m_colourMix.jumpTo(0);
        m_colourMix.animateTo(1, 240ms);
    }
    const bool looksDifferent = inputs.action.label != m_inputs.action.label || inputs.compact != m_inputs.compact
                                || inputs.accent != m_inputs.accent;
    // The status sits in the chip, outside ringRect(), so a new one needs the whole tile even
    // while the timer ticks.
    const bool countOnly =
        ticking && !looksDifferent && view.status == m_view.status && view.durationCaption == m_view.durationCaption;
    const bool changed = !(view == m_view) || looksDifferent;
    // Stored before the update, as ringRect() measures with the new inputs and status.
    m_view = view;
    m_inputs = inputs;
    if (countOnly && changed)
        update(ringRect().toAlignedRect()); // the chip and the label stay as they are
    else if (changed)
        update();
}

QRectF TimerTile::ringRect() const
{
    // The ring's box as paintTile places it, with its glow.
    const TimerSizes sizes = sizesFor(m_inputs.compact);
    // The same size and scale as in paintTile(); a change to the placement there has to be made
    // here too, or a ticking second leaves stale pixels.
    const QSizeF natural = naturalSize();
    const double scale = std::min({1.0, width() / natural.width(), height() / natural.height()});
    // The larger of the shown and the target diameter covers a ring still changing size. At rest,
    // not compact, this is 96 / 2 + 14 = 62, where 14 is the glow's reach past the ring.
    const double reach = std::max(m_diameter.value(), sizes.ring) / 2 + 14;
    // The ring's centre lies half a ring below the top of the centred content. With a natural
    // height of 160 that is 48 - 80 = -32, so 32 pixels above the tile's middle at scale 1.
    const QPointF centre(width() / 2.0, height() / 2.0 + (sizes.ring / 2 - natural.height() / 2) * scale);
    // The extra pixel takes in soft edges and the half pixel by which paintTile(), halving whole
    // numbers, can differ on an odd size.
    return QRectF(centre.x() - reach * scale, centre.y() - reach * scale, 2 * reach * scale, 2 * reach * scale)
        .adjusted(-1, -1, 1, 1);
}

QString TimerTile::statusText() const
{
    return pickText(m_scope, m_view.status.english, m_view.status.japanese);
}

QColor TimerTile::colour() const
{
    return mixColors(m_fromColour, m_toColour, m_colourMix.value());
}

// Adds up the stack that paintTile() draws: ring, gap, chip (text plus 6), gap and label. The two
// must stay in step. The label's width is left out because it is elided to the tile's width
// instead of shrinking the content.
QSizeF TimerTile::naturalSize() const
{
    const TimerSizes sizes = sizesFor(m_inputs.compact);
    const QFontMetricsF status(tileFont(sizes.status, QFont::DemiBold));
    const QFontMetricsF label(tileFont(sizes.label, QFont::Bold));
    const double chipWidth = status.horizontalAdvance(statusText()) + 16;
    const double height = sizes.ring + chipGap + status.height() + 6 + timerLabelGap + label.height();
    return QSizeF(std::max(sizes.ring + 8, chipWidth), height);
}

void TimerTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Has to hold every value paintTile() draws from. Something drawn but missing here would stay
    // stale in a kept picture.
    const PictureKey key{.size = size(),
                         .compact = m_inputs.compact,
                         .colour = colour(),
                         .ring = m_diameter.value(),
                         .glow = m_glow.value(),
                         .arc = m_arc.value(),
                         .fade = m_numberFade.value(),
                         .previousCountdown = m_previousCountdown,
                         .countdown = m_view.countdown,
                         .caption = m_view.durationCaption,
                         .status = statusText(),
                         .label = m_inputs.action.label};
    // A ring that moves from frame to frame is drawn as it is; one that stays is kept whole.
    m_picture.draw(painter, QRectF(rect()), key, [this](QPainter &picture) { paintTile(picture); });
}

void TimerTile::paintTile(QPainter &painter)
{
    const TimerSizes sizes = sizesFor(m_inputs.compact);
    const QSizeF natural = naturalSize();
    // Centred, scaled down (never up) to fit.
    const double scale = std::min({1.0, width() / natural.width(), height() / natural.height()});
    // Moves the origin to the tile's middle, scales there, then steps back half the natural size.
    // From here on coordinates run from 0 to the natural width and height.
    painter.translate(width() / 2, height() / 2);
    painter.scale(scale, scale);
    painter.translate(-natural.width() / 2, -natural.height() / 2);

    const QColor colour = this->colour();
    const double ring = m_diameter.value();
    // The stroke shrinks and grows with the ring. Growing to 96 with 87 reached, it is 8 * 87 / 96
    // = 7.25, and the radius of 39.875 puts its outer edge exactly on the diameter.
    const double stroke = sizes.stroke * ring / sizes.ring;
    const QPointF centre(natural.width() / 2, sizes.ring / 2);
    const double radius = (ring - stroke) / 2;

    const QRectF arcBox(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Keeps the distance between ring and disc constant while the size eases: 22 when not compact,
    // so a ring of 87 has a disc of 65.
    const double disc = ring - (sizes.ring - sizes.disc);
    // What moves only with the state (the glow, the faint ring, the disc) is one picture. The
    // disc lies inside the ring's stroke, so it may go before the progress arc.
    const double glowValue = m_glow.value();
    const double reach = ring / 2 + 14;
    // The arc's progress is left out on purpose, so a moving arc does not redraw this picture.
    const RingKey ringKey{.colour = colour, .glow = glowValue, .ring = ring, .stroke = stroke, .centre = centre};
    m_ringPicture.draw(painter, QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach), ringKey,
                       [&](QPainter &picture) {
                           // Glow behind the ring, its strength telling the state.
                           QRadialGradient glow(centre, reach);
                           // The glow is even up to 0.55 of its reach and fades to nothing at the
                           // edge, so no rim shows.
                           glow.setColorAt(0.55, withAlpha(colour, glowValue));
                           glow.setColorAt(1, withAlpha(colour, 0));
                           picture.setPen(Qt::NoPen);
                           picture.setBrush(glow);
                           picture.drawEllipse(centre, reach, reach);
                           picture.setBrush(Qt::NoBrush);
                           picture.setPen(QPen(withAlpha(Qt::white, 0.10), stroke, Qt::SolidLine, Qt::RoundCap));
                           picture.drawEllipse(arcBox);
                           picture.setPen(Qt::NoPen);
                           picture.setBrush(QColor(0x0B, 0x0F, 0x14, 230));
                           picture.drawEllipse(centre, disc / 2, disc / 2);
                       });
    const double progress = std::clamp(m_arc.value(), 0.0, 1.0);
    // Skipped at zero, where the round caps could leave a dot at the top.
    if (progress > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts in sixteenths of a degree, anticlockwise from three o'clock. So 90 * 16 is
        // twelve o'clock and a negative span runs clockwise: progress 0.25 gives -1440, a quarter
        // turn.
        painter.drawArc(arcBox, 90 * 16, -int(std::lround(progress * 360 * 16)));
    }

    // The time left, the old number fading out as the new one scales in.
    const QFont countdownFont = tileFont(sizes.countdown, QFont::Bold);
    const QFontMetricsF countdownMetrics(countdownFont);
    const double captionHeight = sizes.caption > 0 ? QFontMetricsF(tileFont(sizes.caption, QFont::Medium)).height() : 0;
    // Number and caption are centred in the disc as one block. Without a caption its height is 0
    // and the number alone is centred.
    const QRectF numberBox(centre.x() - disc / 2, centre.y() - (countdownMetrics.height() + captionHeight) / 2, disc,
                           countdownMetrics.height());
    const double fade = m_numberFade.value();
    painter.setFont(countdownFont);
    if (fade < 1) {
        painter.setPen(withAlpha(Qt::white, 1 - fade));
        painter.drawText(numberBox, Qt::AlignCenter, m_previousCountdown);
    }
    painter.save();
    // Grows about the number's own centre from 0.94 to full size; at a fade of 0.5 it is 0.97.
    const double numberScale = 0.94 + 0.06 * fade;
    painter.translate(numberBox.center());
    painter.scale(numberScale, numberScale);
    painter.translate(-numberBox.center());
    painter.setPen(withAlpha(Qt::white, fade));
    painter.drawText(numberBox, Qt::AlignCenter, m_view.countdown);
    painter.restore();
    if (sizes.caption > 0) {
        painter.setFont(tileFont(sizes.caption, QFont::Medium));
        painter.setPen(withAlpha(Qt::white, 0.6));
        painter.drawText(QRectF(numberBox.left(), numberBox.bottom(), disc, captionHeight), Qt::AlignCenter,
                         m_view.durationCaption);
    }

    // The status chip and the label.
    const QFont statusFont = tileFont(sizes.status, QFont::DemiBold);
    const QFontMetricsF statusMetrics(statusFont);
    const QString status = statusText();
    const double chipWidth = std::min(natural.width(), statusMetrics.horizontalAdvance(status) + 16);
    const QRectF chip((natural.width() - chipWidth) / 2, sizes.ring + chipGap, chipWidth, statusMetrics.height() + 6);
    painter.setPen(QPen(withAlpha(colour, 0.35), 1));
    painter.setBrush(withAlpha(colour, 0.16));
    painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    painter.setFont(statusFont);
    painter.setPen(colour);
    painter.drawText(chip, Qt::AlignCenter, statusMetrics.elidedText(status, Qt::ElideRight, chip.width() - 8));

    const QFont labelFont = tileFont(sizes.label, QFont::Bold);
    const QFontMetricsF labelMetrics(labelFont);
    // The tile's full width in natural units, so the label may run wider than the content: 120
    // pixels at scale 0.75 are 160 units. The box's left edge can then be negative.
    const double labelWidth = width() / scale;
    painter.setFont(labelFont);
    painter.setPen(Qt::white);
    const QRectF labelBox((natural.width() - labelWidth) / 2, chip.bottom() + timerLabelGap, labelWidth,
                          labelMetrics.height());
    painter.drawText(
        labelBox, Qt::AlignHCenter | Qt::AlignTop,
        labelMetrics.elidedText(QString::fromStdString(m_inputs.action.label), Qt::ElideRight, labelWidth));
}

void TimerTile::showEvent(QShowEvent *event)
{
    setPaused(false);
    LiveTileContent::showEvent(event);
}

void TimerTile::hideEvent(QHideEvent *event)
{
    setPaused(true);
    LiveTileContent::hideEvent(event);
}

void TimerTile::setPaused(bool paused)
{
    // An animation missing from this list would go on asking for repaints while the tile is
    // hidden.
    for (TileAnimation *animation : {&m_arc, &m_numberFade, &m_glow, &m_diameter, &m_colourMix})
        animation->setPaused(paused);
}

} // namespace bruneld
