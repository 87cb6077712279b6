#pragma once

// Ends a text edit before a press elsewhere acts: while an inspector text field has the focus,
// one application event filter takes the focus from it on a mouse press outside it, before the
// press is delivered. So selecting another slot, pressing a button or opening a dropdown first
// ends the edit, and the rebuild that follows shows the stored value.

#include <QObject>
#include <QPointer>

class QWidget;

namespace bruneld {

class InspectorFocusGuard final : public QObject
{
    Q_OBJECT

public:
    // Called by a field when it gains and loses the focus. The filter is installed only while
    // some field is watched.
    static void watch(QWidget *field);
    static void release(QWidget *field);
    static QWidget *watched();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    static InspectorFocusGuard &instance();

    QPointer<QWidget> m_field;
    bool m_installed = false;
};

} // namespace bruneld
