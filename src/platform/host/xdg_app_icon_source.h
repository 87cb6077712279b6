#pragma once

// Linux's answer to "which icon does the desktop show for this program": a .desktop file's own
// Icon; else the Icon of the first desktop entry in the application folders whose Exec or
// TryExec program has the file's name; else the file type's icon. Theme names are looked up in
// the icon theme. Uses Qt's icon loading, so GUI thread only.

#include "platform/host/app_icon_source.h"

#include <string>
#include <vector>

namespace bruneld {

class XdgAppIconSource final : public AppIconSource
{
public:
    static constexpr int iconSize = 64;

    // The XDG application folders in priority order (createAppIconSource() gives the user's).
    explicit XdgAppIconSource(std::vector<std::string> applicationFolders);

    bool runsOnWorker() const override { return false; }
    std::optional<AppIconPixels> iconFor(const std::string &path) override;

private:
    std::vector<std::string> m_folders;
};

} // namespace bruneld
