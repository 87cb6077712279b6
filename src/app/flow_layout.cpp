/*
 * Measuring and placing share one pass, arrange(), so the height promised for a width matches what
 * setGeometry() then uses. It gathers items into a line until the next would not fit, then places
 * that line and starts below it. The layout owns its items until takeAt() hands one out.
 */
#include "app/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace bruneld {

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontal(horizontalSpacing)
    , m_vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    // Enough for the largest item alone on a line; the height of wrapped lines comes from
    // heightForWidth().
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<std::pair<QLayoutItem *, QSize>> line;
    int lineWidth = 0;
    int lineHeight = 0;
    // Placing waits until a line is complete, because centring needs its total width.
    const auto placeLine = [&] {
        if (!apply)
            return;
        int x = area.x() + (m_centred ? std::max(0, (area.width() - lineWidth) / 2) : 0);
        for (const auto &[item, hint] : line) {
            item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + m_horizontal;
        }
    };
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        // A line always takes its first item, however wide.
        if (!line.isEmpty() && lineWidth + m_horizontal + hint.width() > area.width()) {
            placeLine();
            y += lineHeight + m_vertical;
            line.clear();
            lineHeight = 0;
        }
        // With width 100 and spacing 6, items of 40, 40 and 30 give 40, then 86; the third would
        // make 122, so it starts a new line at 30.
        lineWidth = line.isEmpty() ? hint.width() : lineWidth + m_horizontal + hint.width();
        line.append({item, hint});
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The loop places a line when the next item wraps, so the last one is still waiting.
    placeLine();
    const QMargins margins = contentsMargins();
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace bruneld
