#pragma once

// A plain X window laid over the others, outside the window manager's care (override-redirect),
// to cover what is below it. Xlib-free header.

#include <memory>

namespace bruneld::testing {

class CoverWindow
{
public:
    // Mapped at once, on top of every other window, on a connection of its own.
    CoverWindow(int x, int y, int width, int height);
    ~CoverWindow();
    CoverWindow(const CoverWindow &) = delete;
    CoverWindow &operator=(const CoverWindow &) = delete;

    void hide();

private:
    struct Private;
    std::unique_ptr<Private> m_private;
};

} // namespace bruneld::testing
