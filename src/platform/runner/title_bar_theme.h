#pragma once

// The title bar follows the user's light or dark app setting where the system draws it dark only
// when asked (Windows); elsewhere the window manager decides and these do nothing. No Qt and no
// Windows header here.

#include <cstdint>

namespace bruneld {

// Reads the user's setting and sets the window's title bar to match; an unreadable setting
// leaves the system's default. `window` is the native window handle.
void applyTitleBarTheme(std::uintptr_t window);

// Whether a native window message says the user's colours changed, so the theme is read again.
bool isTitleBarThemeChange(const void *nativeMessage);

} // namespace bruneld
