#pragma once

// The colour the window system fills a window with when it maps or uncovers it, before the
// program's own paint reaches the screen. No Qt and no X11 header here.

#include <cstdint>

namespace bruneld {

// `window` is the native window handle, `rgb` 0xRRGGBB.
void setWindowBackground(std::uintptr_t window, std::uint32_t rgb);

} // namespace bruneld
