// The shell's large icon of a file: SHGetFileInfoW, then the icon's bitmaps read back as 32-bit
// pixels. Runs on a worker thread with its own COM apartment, as the shell's icon handlers
// expect one.

#include "platform/host/app_icon_source.h"

#include "platform/windows/win32.h"

#include <objbase.h>
#include <shellapi.h>

namespace bruneld {
namespace {

// The pixels of one bitmap as top-down 32-bit BGRA (0xAARRGGBB as a little-endian word).
std::optional<std::vector<std::uint32_t>> readBitmap(HDC dc, HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    if (GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != height)
        return std::nullopt;
    return pixels;
}

std::optional<AppIconPixels> pixelsOf(HICON icon)
{
    ICONINFO parts{};
    if (!GetIconInfo(icon, &parts))
        return std::nullopt;
    std::optional<AppIconPixels> result;
    BITMAP colour{};
    // A monochrome icon (no colour bitmap) has its two masks stacked in hbmMask; not worth
    // reading for a tile: no icon then.
    if (parts.hbmColor && GetObjectW(parts.hbmColor, sizeof colour, &colour) && colour.bmWidth > 0
        && colour.bmHeight > 0) {
        const int width = colour.bmWidth;
        const int height = colour.bmHeight;
        if (HDC dc = GetDC(nullptr)) {
            auto pixels = readBitmap(dc, parts.hbmColor, width, height);
            bool hasAlpha = false;
            if (pixels)
                for (const std::uint32_t pixel : *pixels)
                    hasAlpha = hasAlpha || (pixel >> 24) != 0;
            // Older icons leave alpha at zero and say what is transparent in the mask instead.
            if (pixels && !hasAlpha && parts.hbmMask) {
                if (const auto mask = readBitmap(dc, parts.hbmMask, width, height)) {
                    for (std::size_t i = 0; i < pixels->size(); ++i)
                        (*pixels)[i] = ((*mask)[i] & 0x00FFFFFF) ? 0 : ((*pixels)[i] | 0xFF000000u);
                } else {
                    pixels.reset();
                }
            }
            ReleaseDC(nullptr, dc);
            if (pixels)
                result = AppIconPixels{width, height, std::move(*pixels)};
        }
    }
    if (parts.hbmColor)
        DeleteObject(parts.hbmColor);
    if (parts.hbmMask)
        DeleteObject(parts.hbmMask);
    return result;
}

class WindowsAppIconSource final : public AppIconSource
{
public:
    bool runsOnWorker() const override { return true; }

    std::optional<AppIconPixels> iconFor(const std::string &path) override
    {
        if (path.empty())
            return std::nullopt;
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const std::wstring wide = win32::widened(path);
        SHFILEINFOW info{};
        std::optional<AppIconPixels> result;
        if (SHGetFileInfoW(wide.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON) && info.hIcon) {
            result = pixelsOf(info.hIcon);
            DestroyIcon(info.hIcon);
        }
        // S_FALSE (already initialised on this thread) needs its balancing call too.
        if (SUCCEEDED(com))
            CoUninitialize();
        return result;
    }
};

} // namespace

std::unique_ptr<AppIconSource> createAppIconSource()
{
    return std::make_unique<WindowsAppIconSource>();
}

} // namespace bruneld
