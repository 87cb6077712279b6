#pragma once

// Tells whether a widget can be seen: shown, its window not minimised, exposed and not fully
// covered by other windows (where the platform reports covering). Animated widgets make frames
// only while it says so.
//
// GUI thread only.

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace bruneld {

class WindowCoverWatch;

class OnScreenWatch final : public QObject
{
    Q_OBJECT

public:
    // The widget keeps the watch and outlives it (a member, so no notice reaches a widget that is
    // being destroyed).
    explicit OnScreenWatch(QWidget &widget);
    ~OnScreenWatch() override;

    bool isOnScreen() const { return m_onScreen; }

Q_SIGNALS:
    void onScreenChanged(bool onScreen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void reevaluate();

    QWidget &m_widget;
    QPointer<QWidget> m_watchedTop;
    QPointer<QWindow> m_watchedWindow;
    QPointer<WindowCoverWatch> m_coverWatch; // of m_watchedWindow, where the platform tells
    bool m_shown = false;
    bool m_onScreen = false;
};

} // namespace bruneld
