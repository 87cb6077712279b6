#include "features/host/presentation/pairing/qr_card.h"

#include "app/app_theme.h"
#include "app/on_screen_watch.h"
#include "app/paint_helpers.h"
#include "app/rich_backdrop.h"
#include "app/shared_frames.h"
#include "features/host/presentation/pairing/qr_code_image.h"
#include "shared/runtime/timer_source.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

constexpr int kMargin = 24;
constexpr int kSquarePadding = 12;
constexpr int kCodeGap = 18;
constexpr int kCodeHeight = 40;
constexpr QRgb kBlue = 0xFF326DFF;
constexpr QRgb kCard = 0xFF12191D;
constexpr QRgb kCodeInk = 0xFFF4FAFC;
constexpr QRgb kSquare = 0xFFF9FCFD;
constexpr QRgb kDark = 0xFF10161A;

double sweepProgress(std::chrono::milliseconds running)
{
    const auto period = QrCard::sweep.count();
    const auto into = running.count() % (2 * period);
    const double linear = into <= period ? double(into) / double(period) : double(2 * period - into) / double(period);
    return backdrop::eased(linear);
}

} // namespace

namespace scanline {

double placedTop(double top, double ratio)
{
    return std::round(top * ratio * 4) / (ratio * 4);
}

bool redraws(double shownTop, double top, double ratio)
{
    return std::abs(top - shownTop) * ratio >= 1.0;
}

} // namespace scanline

// The band the scan line sweeps, painted on its own: it lies on the card's opaque dark fill and
// the square, so its frames repaint none of what lies under the card (the tab's card, the
// backdrop), which cost more than the strips themselves.
class QrCard::ScanLayer final : public QWidget
{
public:
    explicit ScanLayer(QrCard &card) : QWidget(&card), m_card(card)
    {
        setObjectName(QStringLiteral("pairingQrScanLine"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.translate(-pos());
        // Only the strips asked for: the card's pixels are copied rectangle by rectangle.
        drawPictureInRegion(painter, m_card.picture(), event->region().translated(pos()));
        painter.setRenderHint(QPainter::Antialiasing);
        m_card.paintScanLine(painter);
    }

private:
    QrCard &m_card;
};

QrCard::QrCard(TimerSource &timers, QWidget *parent)
    : QWidget(parent)
    , m_timers(timers)
    , m_onScreen(std::make_unique<OnScreenWatch>(*this))
    , m_scanLayer(new ScanLayer(*this))
{
    connect(m_onScreen.get(), &OnScreenWatch::onScreenChanged, this, &QrCard::updateFrames);
    setObjectName(QStringLiteral("pairingQrCard"));
    setAccessibleName(QStringLiteral("Pairing QR code"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QrCard::~QrCard() = default;

int QrCard::contentHeight()
{
    return kMargin + squareSize + kCodeGap + kCodeHeight + kMargin;
}

QSize QrCard::sizeHint() const
{
    return QSize(contentWidth, contentHeight());
}

double QrCard::scale() const
{
    return std::clamp(std::min(double(width()) / contentWidth, double(height()) / contentHeight()), 0.0, 1.0);
}

QRectF QrCard::squareRect() const
{
    const double s = scale();
    const QPointF origin((width() - contentWidth * s) / 2.0, (height() - contentHeight() * s) / 2.0);
    const double left = (contentWidth - squareSize) / 2.0;
    return QRectF(origin + QPointF(left * s, kMargin * s), QSizeF(squareSize * s, squareSize * s));
}

void QrCard::setContent(const QString &code, const std::string &qrData)
{
    const bool codeChanged = code != m_code;
    if (qrData != m_qrData) {
        m_qrData = qrData;
        m_modules = m_qrData.empty() ? QImage() : qrCodeImage(m_qrData, 1);
        dropPicture();
    }
    if (codeChanged) {
        m_code = code;
        setAccessibleDescription(code);
        dropPicture();
    }
}

void QrCard::dropPicture()
{
    m_picture = QImage();
    update();
    m_scanLayer->update();
}

void QrCard::resizeEvent(QResizeEvent *)
{
    m_picture = QImage();
    placeScanLayer();
}

// Only where every pixel of the band is opaque on the card (at a tiny size the band can reach
// the card's rounded corners); elsewhere the card paints the line itself.
void QrCard::placeScanLayer()
{
    const QImage &card = picture();
    const double ratio = card.devicePixelRatio();
    const QRect band = (scanLineRect(0.0, ratio) | scanLineRect(1.0, ratio)) & rect();
    const QRect pixels =
        QRect(QPoint(int(std::floor(band.left() * ratio)), int(std::floor(band.top() * ratio))),
              QPoint(int(std::ceil((band.right() + 1) * ratio)) - 1, int(std::ceil((band.bottom() + 1) * ratio)) - 1))
        & card.rect();
    bool opaque = !band.isEmpty();
    for (int row = pixels.top(); opaque && row <= pixels.bottom(); ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(card.constScanLine(row));
        for (int column = pixels.left(); column <= pixels.right(); ++column) {
            if (qAlpha(line[column]) != 255) {
                opaque = false;
                break;
            }
        }
    }
    m_scanLayer->setGeometry(band);
    m_scanLayer->setVisible(opaque);
}

void QrCard::freezeScanLine(double progress)
{
    m_frozen = true;
    m_frames.reset();
    moveScanLine(std::clamp(progress, 0.0, 1.0), true);
}

void QrCard::updateFrames()
{
    const bool wanted = m_onScreen->isOnScreen() && !m_frozen;
    if (wanted == (m_frames != nullptr))
        return;
    if (!wanted) {
        m_frames.reset();
        return;
    }
    m_lastTickMs = toEpochMs(m_timers.now());
    m_frames = sharedFrames(m_timers, frameInterval, [this] { advance(); });
}

void QrCard::advance()
{
    const long long now = toEpochMs(m_timers.now());
    // Only time while on screen counts, so the sweep goes on where it stopped.
    m_runningTime += std::chrono::milliseconds(std::max(0LL, now - m_lastTickMs));
    m_lastTickMs = now;
    moveScanLine(sweepProgress(m_runningTime));
}

// Only the strips the bar leaves and enters are painted again: everything under the card (the
// backdrop, the tab's card) repaints with it, so the whole square would cost far more.
void QrCard::moveScanLine(double progress, bool exactly)
{
    m_progress = progress;
    const double ratio = devicePixelRatioF();
    const QRectF shown = barRect(m_shown, ratio), bar = barRect(progress, ratio);
    if (shown == bar)
        m_shown = progress; // drawn the same
    if (m_shown == progress || (!exactly && !scanline::redraws(shown.top(), bar.top(), ratio)))
        return;
    const QRect before = scanLineRect(m_shown, ratio);
    m_shown = progress;
    const QRect after = scanLineRect(progress, ratio);
    // Mostly the two overlap: one rectangle, fewer for Qt to walk than a region of three.
    const QRegion strips =
        before.adjusted(0, -1, 0, 1).intersects(after) ? QRegion(before | after) : QRegion(before) | after;
    if (m_scanLayer->isVisible())
        m_scanLayer->update(strips.translated(-m_scanLayer->pos()));
    else
        update(strips);
}

QRectF QrCard::barRect(double progress, double ratio) const
{
    const double s = scale();
    const QRectF square = squareRect();
    const double top = scanline::placedTop(square.top() + square.height() * progress - 2 * s, ratio);
    return QRectF(square.left() + 8 * s, top, square.width() - 16 * s, 4 * s);
}

QRect QrCard::scanLineRect(double progress, double ratio) const
{
    // Antialiasing reaches a pixel beyond the bar.
    return barRect(progress, ratio).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// The card without its scan line, made again only when its size or content changes: the line's
// frames repaint strips of it 25 times a second.
const QImage &QrCard::picture()
{
    const double ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_picture.size() != size() * ratio || m_picture.devicePixelRatio() != ratio) {
        m_picture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter card(&m_picture);
        paintCard(card);
    }
    return m_picture;
}

void QrCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), picture());
    if (m_scanLayer->isVisible())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    paintScanLine(painter);
}

void QrCard::paintCard(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(withAlpha(0xFFFFFFFF, 0.08), 1));
    painter.setBrush(QColor::fromRgba(kCard));
    painter.drawRoundedRect(card, 22, 22);

    const double s = scale();
    const QRectF square = squareRect();
    paintSquare(painter, square, s);
    paintCode(painter, square, s);
}

void QrCard::paintSquare(QPainter &painter, const QRectF &square, double s) const
{
    painter.setPen(QPen(withAlpha(AppColors::primary, 0.22), 1.0));
    painter.setBrush(QColor::fromRgba(kSquare));
    painter.drawRoundedRect(square, 18 * s, 18 * s);

    const QRectF inner =
        square.adjusted(kSquarePadding * s, kSquarePadding * s, -kSquarePadding * s, -kSquarePadding * s);
    if (!m_modules.isNull()) {
        // Whole device pixels per module, placed on the device pixel grid: no module is blurred
        // into its neighbour.
        const double ratio = devicePixelRatioF();
        const int modules = m_modules.width();
        const int perModule = std::max(1, int(std::floor(inner.width() * ratio / modules)));
        const int sizePx = perModule * modules;
        const QPointF centre = inner.center() * ratio;
        const QRect target(int(std::round(centre.x() - sizePx / 2.0)), int(std::round(centre.y() - sizePx / 2.0)),
                           sizePx, sizePx);
        painter.save();
        painter.resetTransform();
        painter.scale(1.0 / ratio, 1.0 / ratio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawImage(target, m_modules);
        painter.restore();
    } else {
        // The placeholder: 16 squares in a centred wrap, the even ones filled.
        const double cell = 28 * s, gap = 8 * s;
        const int perLine = std::max(1, int((inner.width() + gap) / (cell + gap)));
        const int lines = (16 + perLine - 1) / perLine;
        const double top = inner.center().y() - (lines * cell + (lines - 1) * gap) / 2.0;
        for (int i = 0; i < 16; ++i) {
            const int line = i / perLine;
            const int inLine = std::min(perLine, 16 - line * perLine);
            const double lineLeft = inner.center().x() - (inLine * cell + (inLine - 1) * gap) / 2.0;
            const QRectF box(lineLeft + (i % perLine) * (cell + gap), top + line * (cell + gap), cell, cell);
            painter.setPen(QPen(withAlpha(kDark, 0.18), 1.0));
            painter.setBrush(i % 2 == 0 ? QBrush(QColor::fromRgba(kDark)) : QBrush(Qt::transparent));
            painter.drawRoundedRect(box, 6 * s, 6 * s);
        }
    }

    painter.setPen(QPen(withAlpha(AppColors::primary, 0.24), 1.4 * s));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(square, 12 * s, 12 * s);
}

// The scan line over the whole square: a blit of the bar drawn once per size and quarter of a
// pixel, as its gradient fill cost more than the rest of a frame's painting.
void QrCard::paintScanLine(QPainter &painter) const
{
    const QRectF bar = barRect(m_shown, painter.device()->devicePixelRatioF());
    const QRectF bounds = bar.adjusted(-1, -1, 1, 1); // with the antialiased edge
    const double top = painter.deviceTransform().map(bounds.topLeft()).y();
    const auto quarter = std::size_t(std::lround((top - std::floor(top)) * 4)) % m_bars.size();
    m_bars[quarter].draw(painter, bounds, bar.size(), [bar](QPainter &drawing) {
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0.0, Qt::transparent);
        gradient.setColorAt(0.35, QColor::fromRgba(AppColors::primary));
        gradient.setColorAt(0.65, QColor::fromRgba(kBlue));
        gradient.setColorAt(1.0, Qt::transparent);
        drawing.setPen(Qt::NoPen);
        drawing.setBrush(gradient);
        drawing.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    });
}

void QrCard::paintCode(QPainter &painter, const QRectF &square, double s) const
{
    QFont font = AppTheme::font(TextStyle::headlineMedium);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setPixelSize(std::max(1, int(std::round(font.pixelSize() > 0 ? font.pixelSize() * s : 28 * s))));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kCodeInk));
    const QRectF box(square.center().x() - contentWidth * s / 2, square.bottom() + kCodeGap * s, contentWidth * s,
                     kCodeHeight * s);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, m_code);
}

} // namespace bruneld
