#pragma once

// Ends a text edit before a press elsewhere acts: while an inspector text field has the focus,
// one application event filter takes the focus from it on a mouse press outside it, before the
// press is delivered. So selecting another slot, pressing a button or opening a dropdown first
// ends the edit, and the rebuild that follows shows the stored value.

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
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

    // The text-sync rule for a field's editor, from its event filter: watched while it has the
    // focus; when the focus leaves (a popup over it aside) released and `showStored` called, so
    // the field shows what the owner stored once the edit ends.
    static void follow(QWidget *editor, const QEvent *event, const std::function<void()> &showStored);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    static InspectorFocusGuard &instance();

    QPointer<QWidget> m_field;
    bool m_installed = false;
};

} // namespace bruneld
