#pragma once

// Which window a focus request means. Shared by the Win32 and X11 backends. Standard C++ only.

#include <string>
#include <string_view>

namespace bruneld {

// Trimmed; "" when empty; else the last piece after any "\" or "/", lower-cased, with ".exe"
// appended unless it ends so already. "C:\\Tools\\Code.EXE" and "code" both give "code.exe".
std::string normalizeProcessName(std::string_view name);

struct WindowFocusSearch
{
    std::string processName;   // normalised, "" for any
    std::string titleFragment; // lower-cased, "" for any

    static WindowFocusSearch from(std::string_view processName, std::string_view windowTitle);
    bool empty() const { return processName.empty() && titleFragment.empty(); }
    // title: UTF-8; processName: normalised ("" when it could not be read, matching no name).
    // A window without a title never matches.
    bool matches(std::string_view title, std::string_view windowProcessName) const;
};

std::string focusFailureMessage(const WindowFocusSearch &search, bool found);

} // namespace bruneld
