#pragma once

#include "features/mobile/presentation/deck/controller_tab.h"

namespace bruneld {

class AppStateScope;

inline constexpr int profileToastWidth = 260;
inline constexpr std::chrono::milliseconds profileToastDuration{1200};

// Switches to the neighbouring synced profile (+1 next, -1 previous, wrapping) with a selection
// click and the profile's name in the message bar; false when there is nothing to switch to.
bool switchRelativeProfileWithToast(AppStateScope &scope, const ControllerTabHooks &hooks, int step);

// The profile's name in the screen's message bar, replacing whatever it shows.
void showProfileToast(const ControllerTabHooks &hooks, const QString &name);

} // namespace bruneld
