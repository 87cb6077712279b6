#pragma once

#include "platform/phone/listeners.h"

#include <memory>
#include <string_view>

namespace bruneld {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

std::string_view name(AppLifecycleState state);

// Where the app stands: in front, behind another window, hidden or suspended. Listeners are
// called on the GUI thread.
class AppLifecycle
{
public:
    using Listener = std::function<void(AppLifecycleState)>;

    virtual ~AppLifecycle() = default;
    [[nodiscard]] virtual std::unique_ptr<ListenerToken> listen(Listener listener) = 0;
};

// The application's state as Qt reports it: suspended is paused, hidden is hidden, active is
// resumed, inactive is inactive. Create it after the QGuiApplication.
class QtAppLifecycle final : public AppLifecycle
{
public:
    QtAppLifecycle();
    ~QtAppLifecycle() override;

    std::unique_ptr<ListenerToken> listen(Listener listener) override;

private:
    struct Watch;
    Listeners<AppLifecycleState> m_listeners;
    std::unique_ptr<Watch> m_watch;
};

// Never changes: for runs without an application object.
class SteadyAppLifecycle final : public AppLifecycle
{
public:
    std::unique_ptr<ListenerToken> listen(Listener listener) override { return m_listeners.add(std::move(listener)); }

private:
    Listeners<AppLifecycleState> m_listeners;
};

} // namespace bruneld
