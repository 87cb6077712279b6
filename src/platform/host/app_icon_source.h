#pragma once

// The icon the desktop shows for a program (or any file), as plain pixels. Standard C++ only:
// the Win32 backend implements it without Qt; the Qt adapter (app_icon_extractor.h) turns the
// pixels into a PNG file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

struct AppIconPixels
{
    int width = 0;
    int height = 0;
    // Rows top to bottom, 0xAARRGGBB, alpha not premultiplied.
    std::vector<std::uint32_t> argb;
};

class AppIconSource
{
public:
    virtual ~AppIconSource() = default;

    // True when iconFor may run on a worker thread; false when it must run on the GUI thread.
    virtual bool runsOnWorker() const = 0;
    // `path` in UTF-8; nothing when the system has no icon for it.
    virtual std::optional<AppIconPixels> iconFor(const std::string &path) = 0;
};

// This platform's source: the shell's large icon on Windows; on Linux the icon of the program's
// desktop entry, else the file type's.
std::unique_ptr<AppIconSource> createAppIconSource();

} // namespace bruneld
