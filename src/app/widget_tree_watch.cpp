#include "app/widget_tree_watch.h"

#include <QChildEvent>
#include <QWidget>

namespace bruneld {

WidgetTreeWatch::WidgetTreeWatch(QWidget &root, std::function<void()> changed) : m_changed(std::move(changed))
{
    watch(root);
}

void WidgetTreeWatch::watch(QWidget &widget)
{
    // Installing again only moves the filter to the front: a widget moved within the tree is
    // watched once.
    widget.installEventFilter(this);
    for (QWidget *child : widget.findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool WidgetTreeWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A widget under construction is announced from its base's constructor; its own
        // children are announced to it in turn.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            watch(*static_cast<QWidget *>(child));
        m_changed();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    // An explicit show or hide, also under a hidden parent; Show and Hide when it is seen.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ChildRemoved:
    case QEvent::ParentChange:
    case QEvent::DynamicPropertyChange:
        m_changed();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bruneld
