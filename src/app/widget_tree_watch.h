#pragma once

// Tells when the shape of a widget tree may have changed: a widget in it moved, resized, shown,
// hidden, added, removed or given a dynamic property. What is worked out from the tree's
// geometry (which part of a backdrop its covers leave open) is kept until then. A graphics
// effect is noticed as the child object it is made as.
//
// GUI thread only.

#include <QObject>

#include <functional>

class QWidget;

namespace bruneld {

class WidgetTreeWatch final : public QObject
{
    Q_OBJECT

public:
    // Watches `root` and every widget below it, also those added later; `changed` is called for
    // every such event.
    WidgetTreeWatch(QWidget &root, std::function<void()> changed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget &widget);

    std::function<void()> m_changed;
};

} // namespace bruneld
