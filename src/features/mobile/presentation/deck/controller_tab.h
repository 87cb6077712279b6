#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace bruneld {

class AppStateScope;

// What the home screen lends the Controller tab.
struct ControllerTabHooks
{
    // A short message in the screen's floating message bar: text, fixed width in px, duration.
    std::function<void(const QString &text, int width, std::chrono::milliseconds duration)> showToast;
    // Brings the Pair tab forward.
    std::function<void()> openPairTab{};
};

// The Controller tab's content (the paged deck), owned by parent.
QWidget *makeControllerTab(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent);

} // namespace bruneld
