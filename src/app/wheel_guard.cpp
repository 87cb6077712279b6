#include "app/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace bruneld {

namespace {

bool isValueControl(const QWidget *widget)
{
    // A scroll bar is a slider too, but the wheel is what it is for: the page scrolls through it.
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

// One application filter for every guarded page: it sees each control as it is polished (made
// visible the first time, or moved into a page) and each wheel event on its way up from the widget under the pointer.
class WheelGuard final : public QObject
{
public:
    static WheelGuard &instance()
    {
        // Parented to the application so it goes before QApplication does.
        static auto *guard = [] {
            auto *made = new WheelGuard;
            made->setParent(QCoreApplication::instance());
            return made;
        }();
        return *guard;
    }

    void add(QWidget *page)
    {
        std::erase_if(m_pages, [](const QPointer<QWidget> &known) { return known.isNull(); });
        if (std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end()) {
            m_pages.emplace_back(page);
            connect(page, &QObject::destroyed, this, [this](QObject *gone) { forget(gone); });
        }
        for (QWidget *child : page->findChildren<QWidget *>())
            calm(child);
        if (!m_installed) {
            QCoreApplication::instance()->installEventFilter(this);
            m_installed = true;
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish && type != QEvent::ParentChange)
            return false;
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget || !guarded(widget))
            return false;
        if (type != QEvent::Wheel) {
            calm(widget);
            return false;
        }
        // The event goes to the widget under the pointer, then up through its parents while
        // ignored: a spin box's line edit, then the spin box, then the page.
        const QWidget *control = widget;
        while (control && !isValueControl(control))
            control = control->parentWidget();
        if (!control || control->hasFocus() || (control->focusProxy() && control->focusProxy()->hasFocus()))
            return false;
        event->ignore();
        return true;
    }

private:
    // A control the wheel would focus takes the focus from a press or Tab only.
    static void calm(QWidget *widget)
    {
        if (isValueControl(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }

    bool guarded(const QWidget *widget) const
    {
        for (const QPointer<QWidget> &page : m_pages) {
            if (page && (page == widget || page->isAncestorOf(widget)))
                return true;
        }
        return false;
    }

    void forget(QObject *gone)
    {
        std::erase_if(m_pages,
                      [gone](const QPointer<QWidget> &known) { return known.isNull() || known.data() == gone; });
        if (m_pages.empty() && m_installed) {
            QCoreApplication::instance()->removeEventFilter(this);
            m_installed = false;
        }
    }

    std::vector<QPointer<QWidget>> m_pages;
    bool m_installed = false;
};

} // namespace

void guardWheel(QWidget *page)
{
    if (page && QCoreApplication::instance())
        WheelGuard::instance().add(page);
}

} // namespace bruneld
