#pragma once

// The notification area on the test display (trayer), seen through Xlib. No Qt here: Xlib's
// macros clash with Qt's headers.

#include <cstdint>
#include <vector>

namespace bruneld::test {

// Waits until a notification area owns the display's tray selection; false after `timeoutMs`.
bool waitForNotificationArea(int timeoutMs);

// How many windows of process `iconOwner` sit inside a window of process `area` (an icon
// embedded in the notification area). Process ids as the windows' _NET_WM_PID give them.
int embeddedWindows(long iconOwner, long area);

// What the first such embedded window shows, as 0xRRGGBB values row by row (24-bit display);
// empty when there is no such window or it cannot be read.
struct IconPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    // How many different colours: 1 for a blank square.
    int colours() const;
};
IconPicture embeddedIconPicture(long iconOwner, long area);

} // namespace bruneld::test
