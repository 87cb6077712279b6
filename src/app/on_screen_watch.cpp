#include "app/on_screen_watch.h"

#include "platform/window_cover_watch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace bruneld {

namespace {

// One cover watch per window, shared by every animated widget in it and gone with the window:
// each watch holds a connection to the display server of its own.
WindowCoverWatch *coverWatchOf(QWindow &window)
{
    if (auto *known = window.findChild<WindowCoverWatch *>(QString(), Qt::FindDirectChildrenOnly))
        return known;
    std::unique_ptr<WindowCoverWatch> made = WindowCoverWatch::create(window);
    if (!made)
        return nullptr;
    made->setParent(&window);
    return made.release();
}

} // namespace

OnScreenWatch::OnScreenWatch(QWidget &widget) : m_widget(widget)
{
    widget.installEventFilter(this);
    m_shown = widget.isVisible();
    if (m_shown)
        watchWindow();
    reevaluate();
}

OnScreenWatch::~OnScreenWatch() = default;

bool OnScreenWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // A hide is also sent, spontaneously, when the window is minimised.
        m_shown = event->type() == QEvent::Show;
        if (m_shown)
            watchWindow();
        reevaluate();
    } else if ((watched == m_watchedWindow && event->type() == QEvent::Expose)
               || (watched == m_watchedTop && event->type() == QEvent::WindowStateChange)) {
        // The state is already the new one; the filter only learns of the change.
        QMetaObject::invokeMethod(this, &OnScreenWatch::reevaluate, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// The widget can be moved to another window; follow the one it is in now.
void OnScreenWatch::watchWindow()
{
    QWidget *top = m_widget.window();
    QWindow *handle = top->windowHandle();
    if (top != m_watchedTop) {
        if (m_watchedTop && m_watchedTop != &m_widget)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = top;
        if (top != &m_widget)
            top->installEventFilter(this);
    }
    if (handle != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        if (m_coverWatch)
            m_coverWatch->disconnect(this);
        m_watchedWindow = handle;
        m_coverWatch = nullptr;
        if (handle) {
            handle->installEventFilter(this);
            // Qt reports a window hidden by others as exposed: the display server's own notice tells.
            m_coverWatch = coverWatchOf(*handle);
            if (m_coverWatch)
                connect(m_coverWatch.get(), &WindowCoverWatch::coveredChanged, this, &OnScreenWatch::reevaluate);
        }
    }
}

void OnScreenWatch::reevaluate()
{
    const QWidget *top = m_widget.window();
    const QWindow *handle = top->windowHandle();
    const bool covered = m_coverWatch && handle == m_watchedWindow && m_coverWatch->isCovered();
    const bool onScreen = m_shown && !top->isMinimized() && (!handle || handle->isExposed()) && !covered;
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT onScreenChanged(onScreen);
}

} // namespace bruneld
