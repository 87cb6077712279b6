#pragma once

// Images from the mono-icon site that the action editor's icon search uses are single-colour
// icons, so tiles may tint them.

#include <string_view>

namespace bruneld {

inline constexpr std::string_view icooonHostName = "icooon-mono.com";

// Whether the URL's host is the icon site or one of its subdomains (case-insensitive). False for
// an empty text, a text that is no URL, or a URL without a host.
bool isIcooonUrl(std::string_view url);

} // namespace bruneld
