#pragma once

// The notification area on the test display (trayer), seen through Xlib. No Qt here: Xlib's
// macros clash with Qt's headers.

namespace bruneld::test {

// Waits until a notification area owns the display's tray selection; false after `timeoutMs`.
bool waitForNotificationArea(int timeoutMs);

// How many windows of process `iconOwner` sit inside a window of process `area` (an icon
// embedded in the notification area). Process ids as the windows' _NET_WM_PID give them.
int embeddedWindows(long iconOwner, long area);

} // namespace bruneld::test
