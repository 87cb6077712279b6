#include "platform/runner/window_background.h"

#include "platform/windows/win32.h"

namespace bruneld {

void setWindowBackground(std::uintptr_t window, std::uint32_t rgb)
{
    // The class brush is what Windows fills a window with before its first paint. The brush
    // lives as long as the window class, so it is never deleted.
    const HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    if (brush)
        SetClassLongPtrW(reinterpret_cast<HWND>(window), GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
}

} // namespace bruneld
