#pragma once

// What the screen shows of a process's window from the moment it is mapped, grabbed from the
// root window by another X client, as the user would see it. No Qt here: Xlib's macros clash
// with Qt's headers.

#include <cstdint>
#include <vector>

namespace bruneld::test {

// Every grabStep-th pixel of every grabStep-th row: enough to see an unpainted area, small
// enough to keep a grab every few milliseconds.
inline constexpr int grabStep = 4;

struct ScreenGrab
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB row by row (24-bit display)
    long atMs = 0;                  // after the window was first seen viewable
};

// Waits up to `waitMs` for a viewable window of process `owner` (its _NET_WM_PID) of at least
// 100 × 100, then grabs the screen's pixels in that window's area as fast as it can for
// `watchMs`. Empty when no such window appeared.
std::vector<ScreenGrab> grabWindowFromItsMapping(long owner, int waitMs, int watchMs);

} // namespace bruneld::test
