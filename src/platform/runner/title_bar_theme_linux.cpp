#include "platform/runner/title_bar_theme.h"

namespace bruneld {

void applyTitleBarTheme(std::uintptr_t) {}

bool isTitleBarThemeChange(const void *)
{
    return false;
}

} // namespace bruneld
