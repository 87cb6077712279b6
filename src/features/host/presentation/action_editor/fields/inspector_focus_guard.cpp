#include "features/host/presentation/action_editor/fields/inspector_focus_guard.h"

#include <QFocusEvent>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace bruneld {

InspectorFocusGuard &InspectorFocusGuard::instance()
{
    // Parented to the application so it goes before QApplication does.
    static auto *guard = [] {
        auto *made = new InspectorFocusGuard;
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *guard;
}

void InspectorFocusGuard::watch(QWidget *field)
{
    InspectorFocusGuard &guard = instance();
    guard.m_field = field;
    if (!guard.m_installed) {
        QCoreApplication::instance()->installEventFilter(&guard);
        guard.m_installed = true;
    }
}

void InspectorFocusGuard::release(QWidget *field)
{
    InspectorFocusGuard &guard = instance();
    if (guard.m_field && guard.m_field != field)
        return;
    guard.m_field = nullptr;
    if (guard.m_installed) {
        QCoreApplication::instance()->removeEventFilter(&guard);
        guard.m_installed = false;
    }
}

QWidget *InspectorFocusGuard::watched()
{
    return instance().m_field;
}

bool InspectorFocusGuard::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    // Mouse events reach the window object first; only the widget they go to says where.
    auto *target = qobject_cast<QWidget *>(object);
    QWidget *field = m_field;
    if (!target || !field || !field->hasFocus())
        return false;
    if (target == field || field->isAncestorOf(target))
        return false;
    // A press the field left unhandled travels on to its parents: it is still inside.
    const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    if (target->isAncestorOf(field) && field->rect().contains(field->mapFromGlobal(at)))
        return false;
    // The field's own context menu and other popups keep the edit going.
    if (target->window()->windowType() == Qt::Popup)
        return false;
    field->clearFocus();
    return false;
}

void InspectorFocusGuard::follow(QWidget *editor, const QEvent *event, const std::function<void()> &showStored)
{
    if (event->type() == QEvent::FocusIn) {
        watch(editor);
    } else if (event->type() == QEvent::FocusOut
               && static_cast<const QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // A context menu over the field keeps the edit going.
        release(editor);
        showStored();
    }
}

} // namespace bruneld
