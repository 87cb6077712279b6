/*
 * Message bars are children of the anchor's top-level window, and its child list is the only
 * record of which bar is up: lookup and removal both walk it. Showing a bar first removes the old
 * ones, then builds, shows and raises the new one. A bar deletes itself when its timer fires, so a
 * returned pointer must not be relied on after that.
 */
#include "features/mobile/presentation/widgets/phone_message_bar.h"

#include "app/app_theme.h"
#include "shared/runtime/timer_source.h"

#include <QEvent>

#include <algorithm>

namespace bruneld {

PhoneMessageBar *PhoneMessageBar::current(const QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    // A removed bar stays among the children until its deferred deletion runs; the hidden test
    // passes over it.
    for (QObject *child : anchor->window()->children())
        if (auto *bar = qobject_cast<PhoneMessageBar *>(child); bar && !bar->isHidden())
            return bar;
    return nullptr;
}

void PhoneMessageBar::removeCurrent(const QWidget *anchor)
{
    if (!anchor)
        return;
    for (QObject *child : anchor->window()->children())
        if (auto *old = qobject_cast<PhoneMessageBar *>(child)) {
            old->hide();
            old->deleteLater();
        }
}

PhoneMessageBar *PhoneMessageBar::show(QWidget *anchor, const QString &text, PhoneMessageOptions options,
                                       TimerSource &timers)
{
    removeCurrent(anchor);
    auto *bar = new PhoneMessageBar(anchor->window(), text, options, timers);
    // Qualified, because the static show() of this class hides the inherited one.
    bar->QLabel::show();
    bar->raise();
    return bar;
}

PhoneMessageBar::PhoneMessageBar(QWidget *window, const QString &text, PhoneMessageOptions options, TimerSource &timers)
    : QLabel(text, window)
    , m_width(options.width)
{
    setObjectName(QStringLiteral("phoneMessageBar"));
    setAccessibleName(text);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    QFont font = AppTheme::font(TextStyle::bodyLarge);
    font.setWeight(QFont::ExtraBold);
    setFont(font);
    const QColor background = QColor::fromRgba(options.error ? errorColor : AppColors::messageBarBackground);
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 14px; padding: 12px 16px; }")
                      .arg(background.name()));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    place();
    m_expiry = timers.singleShot(options.duration, [this] {
        hide();
        // Deferred, since deleting the bar here would destroy m_expiry inside its own callback.
        deleteLater();
    });
}

PhoneMessageBar::~PhoneMessageBar() = default;

bool PhoneMessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}

void PhoneMessageBar::place()
{
    const QWidget *window = parentWidget();
    const int available = std::max(0, window->width() - 2 * margin);
    // A wanted width of 500 in a 360-px window becomes 360 - 2 * 16 = 328.
    const int width = m_width ? std::clamp(*m_width, 0, available) : available;
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // Floats above the navigation bar.
    constexpr int bottomClearance = 96;
    // In a window 800 px high a 48-px bar starts at 800 - 96 - 48 = 656; in one too short for that
    // it starts at 0.
    setGeometry((window->width() - width) / 2, std::max(0, window->height() - bottomClearance - height), width, height);
}

} // namespace bruneld
