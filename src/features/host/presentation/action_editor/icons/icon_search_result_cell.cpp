/*
 * Paints one search result as a white card and reports a left click on it. The picture comes from
 * a cache and may still be loading when the cell first shows, so its finished signal asks for a
 * repaint and paintEvent decides by its state what to draw. The card is laid out from the bottom
 * up: the title's two lines are reserved first and the icon gets the height that remains.
 */
#include "features/host/presentation/action_editor/icons/icon_search_result_cell.h"

#include "app/app_theme.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/tiles/picture_cache.h"

#include <QMouseEvent>
#include <QPainter>

namespace bruneld {

namespace {

constexpr QRgb iconInk = 0xFF10161A;

// Every pixel in one colour, keeping its opacity.
QImage inOneColour(const QImage &image, const QColor &color)
{
    // SourceIn keeps the destination's opacity and takes the colour from the fill, so the image
    // needs an alpha channel: a pixel of alpha 128 ends as ink of alpha 128, and a clear one stays
    // clear.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

} // namespace

// The picture is acquired through m_result because the parameter has been moved from by then. This
// relies on m_result being declared before m_picture in the class.
IconSearchResultCell::IconSearchResultCell(IconSearchResult result, std::function<void()> onPicked, QWidget *parent)
    : QWidget(parent)
    , m_result(std::move(result))
    , m_onPicked(std::move(onPicked))
    , m_picture(PictureCache::forRun().acquire(m_result.imageUrl))
{
    setObjectName(QStringLiteral("iconSearchResult"));
    setAccessibleName(m_result.title);
    setToolTip(m_result.title);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_picture.get(), &Picture::finished, this, qOverload<>(&QWidget::update));
}

IconSearchResultCell::~IconSearchResultCell() = default;

bool IconSearchResultCell::showsBrokenMark() const
{
    return m_picture->state() == Picture::State::failed;
}

bool IconSearchResultCell::pictureReady() const
{
    return m_picture->state() == Picture::State::ready;
}

void IconSearchResultCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the 1-wide outline on the pixels, so its outer half is not cut
    // off at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(AppColors::hairline), 1));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(card, 16, 16);

    QFont font(AppTheme::fontFamily);
    font.setPointSizeF(9);
    const QFontMetricsF metrics(font);
    const qreal textHeight = 2 * metrics.lineSpacing();
    // For a 160 by 166 cell and a line spacing of 15, the title box runs from 127.5 to 157.5 and
    // the icon box from 14.5 to 119.5, which leaves 8 between them.
    const QRectF textBox(card.left() + 8, card.bottom() - 8 - textHeight, card.width() - 16, textHeight);
    const QRectF iconBox =
        QRectF(card.left() + 16, card.top() + 14, card.width() - 32, textBox.top() - card.top() - 22);

    if (m_picture->state() == Picture::State::ready) {
        const qreal ratio = devicePixelRatioF();
        // Fitted in device pixels, then divided back: at a ratio of 2, a box 100 wide asks for 200
        // pixels and is drawn 100 wide, which keeps it sharp.
        const QImage fitted = m_picture->fittedInto((iconBox.size() * ratio).toSize());
        const QSizeF drawn = QSizeF(fitted.size()) / ratio;
        const QRectF target(iconBox.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        painter.drawImage(target, inOneColour(fitted, QColor::fromRgba(iconInk)));
    } else if (m_picture->state() == Picture::State::failed) {
        const qreal side = std::min(iconBox.width(), iconBox.height()) * 0.5;
        paintNamedIcon(painter, QRectF(iconBox.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                       "broken_image", QColor::fromRgba(AppColors::muted));
    }

    // The title, centred, at most two lines, the second cut with an ellipsis.
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppColors::ink));
    const QStringList lines =
        wrappedLines(m_result.title, font, textBox.width(), 2, QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Lines are stacked up from the bottom, so a title of one line sits where the second would be.
    QRectF lineBox(textBox.left(), textBox.bottom() - double(lines.size()) * metrics.lineSpacing(), textBox.width(),
                   metrics.lineSpacing());
    for (const QString &line : lines) {
        painter.drawText(lineBox, Qt::AlignHCenter | Qt::AlignVCenter, line);
        lineBox.translate(0, metrics.lineSpacing());
    }
}

void IconSearchResultCell::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the cell that took the press, so dragging off the cell before
    // letting go picks nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPicked) {
        // The dialog may close and delete us from here on.
        auto picked = m_onPicked;
        // The local copy keeps the callable alive if the call destroys this cell, and the return
        // below touches no member afterwards.
        picked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace bruneld
