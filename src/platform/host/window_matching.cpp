/*
 * Reduces a focus request to a normalised process name and a lower-cased title fragment, then
 * tests windows against both. Build the search with from(), because matches() lower-cases only the
 * window's title and compares everything else as it stands.
 */
#include "platform/host/window_matching.h"

#include "platform/host/hotkey_text.h"

namespace bruneld {

std::string normalizeProcessName(std::string_view name)
{
    const auto trimmed = trimmedAscii(name);
    if (trimmed.empty())
        return {};
    const auto separator = trimmed.find_last_of("\\/");
    // A name ending in a separator leaves an empty base and so gives ".exe".
    auto base = asciiLowered(separator == std::string_view::npos ? trimmed : trimmed.substr(separator + 1));
    if (!base.ends_with(".exe"))
        base += ".exe";
    return base;
}

WindowFocusSearch WindowFocusSearch::from(std::string_view processName, std::string_view windowTitle)
{
    return {normalizeProcessName(processName), asciiLowered(trimmedAscii(windowTitle))};
}

bool WindowFocusSearch::matches(std::string_view title, std::string_view windowProcessName) const
{
    if (title.empty())
        return false;
    // The title needs only to contain the fragment, while the process name below must be equal. An
    // empty criterion is skipped.
    if (!titleFragment.empty() && asciiLowered(title).find(titleFragment) == std::string::npos)
        return false;
    if (!processName.empty() && processName != windowProcessName)
        return false;
    return true;
}

std::string focusFailureMessage(const WindowFocusSearch &search, bool found)
{
    // With both criteria the text in parentheses reads: process code.exe, title "readme".
    std::string target;
    if (!search.processName.empty())
        target = "process " + search.processName;
    if (!search.titleFragment.empty())
        target += (target.empty() ? "title \"" : ", title \"") + search.titleFragment + "\"";
    return found ? "The window (" + target + ") did not come to the foreground" : "No window found (" + target + ")";
}

} // namespace bruneld
