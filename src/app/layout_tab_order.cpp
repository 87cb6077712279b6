/*
 * Walks the widget tree depth first, collecting Tab stops into one list, then links neighbours in
 * that list with setTabOrder(). Layout items are visited before the remaining children, and a set
 * of seen widgets keeps one that appears in both from being listed twice.
 */
#include "app/layout_tab_order.h"

#include <QLayout>
#include <QSet>
#include <QWidget>

#include <vector>

namespace bruneld {

namespace {

class Stops
{
public:
    // The layout's widgets first, in its order; then children that no layout holds.
    void visitInside(QWidget *widget)
    {
        if (QLayout *layout = widget->layout())
            visit(layout);
        for (QObject *child : widget->children())
            if (child->isWidgetType())
                visit(static_cast<QWidget *>(child));
    }
    const std::vector<QWidget *> &stops() const { return m_stops; }

private:
    void visit(QWidget *widget)
    {
        // Windows parented here, such as dialogs, keep a tab order of their own.
        if (!widget || widget->isWindow() || m_seen.contains(widget))
            return;
        m_seen.insert(widget);
        // A widget with a focus proxy passes the focus on, so it is searched for stops inside
        // instead of being one.
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) {
            m_stops.push_back(widget);
            return;
        }
        visitInside(widget);
    }
    void visit(QLayout *layout)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *widget = item->widget())
                visit(widget);
            else if (QLayout *inner = item->layout())
                visit(inner);
        }
    }

    QSet<QWidget *> m_seen;
    std::vector<QWidget *> m_stops;
};

} // namespace

void setTabOrderByLayout(QWidget *root)
{
    if (!root)
        return;
    Stops stops;
    stops.visitInside(root);
    const std::vector<QWidget *> &order = stops.stops();
    // Stops A, B, C give the pairs A-B and B-C, in that order; fewer than two give none.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace bruneld
