/*
 * Matches a window's title bar to the user's light or dark app setting, read from the registry on
 * each call, and recognises the native message that signals a possible change.
 */
#include "platform/runner/title_bar_theme.h"

#include "platform/windows/win32.h"

#include <dwmapi.h>

// mingw-w64 10 headers lack it (Windows 10 20H1 and later).
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace bruneld {

void applyTitleBarTheme(std::uintptr_t window)
{
    DWORD appsUseLightTheme = 1;
    DWORD size = sizeof appsUseLightTheme;
    const LSTATUS read =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &appsUseLightTheme, &size);
    // Without a readable setting the title bar keeps its current look.
    if (read != ERROR_SUCCESS)
        return;
    const BOOL dark = appsUseLightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window), DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark);
}

bool isTitleBarThemeChange(const void *nativeMessage)
{
    // The pointer must be null or point to a MSG.
    return nativeMessage != nullptr
           && static_cast<const MSG *>(nativeMessage)->message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace bruneld
