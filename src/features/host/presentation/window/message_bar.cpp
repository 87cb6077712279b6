/*
 * Floats a short message at the bottom centre of a window, at most one visible at a time. Every
 * way of showing one goes through replace, which retires earlier bars, then creates, shows and
 * places the new one. With a timer source the bar expires by itself; without one it stays until it
 * is dismissed, replaced or its window goes. It watches its window for resizes in order to stay in
 * position.
 */
#include "features/host/presentation/window/message_bar.h"

#include "app/app_theme.h"
#include "shared/runtime/timer_source.h"

#include <QEvent>
#include <QToolButton>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int kMargin = 12;
constexpr int kMaxWidth = 640;

} // namespace

MessageBar *MessageBar::current(const QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    // Bars are direct children of the window. A replaced or dismissed one remains among them,
    // hidden, until its deferred deletion, so the visibility test is what skips it.
    for (QObject *child : anchor->window()->children())
        if (auto *bar = qobject_cast<MessageBar *>(child); bar && bar->isVisible())
            return bar;
    return nullptr;
}

MessageBar *MessageBar::show(QWidget *anchor, const QString &text, Kind kind, TimerSource &timers)
{
    return replace(anchor, text, kind, &timers, {});
}

MessageBar *MessageBar::show(QWidget *anchor, const QString &text, Kind kind, TimerSource &timers, Action action)
{
    return replace(anchor, text, kind, &timers, std::move(action));
}

MessageBar *MessageBar::showLasting(QWidget *anchor, const QString &text)
{
    // The null timer source is what makes the bar last: no expiry is ever started for it.
    return replace(anchor, text, Kind::failure, nullptr, {});
}

void MessageBar::dismissLasting(const QWidget *anchor)
{
    // A timed message showing at this moment is left to run out.
    if (MessageBar *bar = current(anchor); bar && bar->isLasting()) {
        bar->hide();
        bar->deleteLater();
    }
}

MessageBar *MessageBar::replace(QWidget *anchor, const QString &text, Kind kind, TimerSource *expiryTimers,
                                Action action)
{
    QWidget *window = anchor->window();
    for (QObject *child : window->children())
        if (auto *old = qobject_cast<MessageBar *>(child)) {
            // Hidden at once, so two bars never overlap, but deleted later: the child list being
            // walked stays intact, and a bar whose own click handler led here is not destroyed
            // under it.
            old->hide();
            old->deleteLater();
        }
    auto *bar = new MessageBar(window, text, kind, expiryTimers, std::move(action));
    // Qualified because the static show overloads of this class hide the inherited one.
    bar->QLabel::show();
    // Shown, it has its style's padding: its height follows from that.
    bar->place();
    bar->raise();
    return bar;
}

MessageBar::MessageBar(QWidget *window, const QString &text, Kind kind, TimerSource *expiryTimers, Action action)
    : QLabel(text, window)
    , m_kind(kind)
    , m_expiryTimers(expiryTimers)
{
    setObjectName(QStringLiteral("messageBar"));
    setAccessibleName(text);
    setProperty("messageBar", true);
    setWordWrap(true);
    setFont(AppTheme::font(TextStyle::bodyLarge));
    // Its own look, not the window's style sheet: the bar floats over whatever the window shows
    // (the dark full-window deck, a card's edge), themed or not.
    const QRgb background = kind == Kind::failure ? AppColors::error : AppColors::messageBarBackground;
    const QRgb ink = kind == Kind::failure ? 0xFFFFFFFF : AppColors::navigationInk;
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 12px 16px; }")
                      .arg(QColor::fromRgba(background).name(), QColor::fromRgba(ink).name()));
    // An action without a function gets no button, and the bar then behaves as a plain message.
    if (action.run) {
        m_action = new QToolButton(this);
        m_action->setObjectName(QStringLiteral("messageBarAction"));
        m_action->setText(action.text);
        m_action->setAccessibleName(action.text);
        m_action->setCursor(Qt::PointingHandCursor);
        QFont font = AppTheme::font(TextStyle::labelLarge);
        font.setBold(true);
        m_action->setFont(font);
        m_action->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                               " padding: 4px 8px; }")
                                    .arg(QColor::fromRgba(AppColors::primary).lighter(150).name()));
        // The text wraps before the button.
        setContentsMargins(0, 0, m_action->sizeHint().width() + 8, 0);
        // The bar is hidden before run() so that the action may show a new message. deleteLater
        // only schedules the deletion, which keeps this handler and its captured function alive
        // during the call.
        connect(m_action, &QToolButton::clicked, this, [this, run = std::move(action.run)] {
            hide();
            deleteLater();
            run();
        });
    }
    // Qt removes the filter by itself when the bar is destroyed.
    window->installEventFilter(this);
    place();
    if (expiryTimers)
        expireAfter(m_action ? actionLifetime : lifetime);
}

void MessageBar::expireAfter(std::chrono::milliseconds wait)
{
    // The handle is kept so that enterEvent can cancel the wait.
    m_expiry = m_expiryTimers->singleShot(wait, [this] {
        hide();
        deleteLater();
    });
}

void MessageBar::enterEvent(QEnterEvent *event)
{
    // Only a bar with a button waits while the pointer is over it, giving time to click; a plain
    // message expires regardless.
    if (m_action && m_expiryTimers)
        m_expiry.reset();
    QLabel::enterEvent(event);
}

void MessageBar::leaveEvent(QEvent *event)
{
    // Leaving starts the full action lifetime again, not the remainder.
    if (m_action && m_expiryTimers)
        expireAfter(actionLifetime);
    QLabel::leaveEvent(event);
}

MessageBar::~MessageBar() = default;

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The window must still receive the event, so nothing is ever consumed.
    return false;
}

void MessageBar::place()
{
    const QWidget *window = parentWidget();
    // A window 800 wide gives min(640, 776) = 640 with 80 free on each side; one 400 wide gives
    // 376 with margins of 12. Below 24 the width stops at 0 instead of turning negative.
    const int width = std::max(0, std::min(kMaxWidth, window->width() - 2 * kMargin));
    // A wrapped text needs its height for this width; the size hint stands in when the label
    // reports none.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - kMargin - height, width, height);
    // The button is not in a layout, so it has to be moved along on each placement: 10 pixels from
    // the right edge and centred vertically.
    if (m_action) {
        const QSize button = m_action->sizeHint();
        m_action->setGeometry(width - button.width() - 10, (height - button.height()) / 2, button.width(),
                              button.height());
    }
}

} // namespace bruneld
