#pragma once

// Images from the mono-icon site that the action editor's icon search uses are single-colour
// icons, so tiles may tint them.

#include <string_view>

namespace bruneld {

inline constexpr std::string_view icooonHostName = "icooon-mono.com";

// Whether the URL is an http(s) address on the standard icon site or one of its subdomains
// (case-insensitive); the site rule of icon_site.h for IconSite::standard().
bool isIcooonUrl(std::string_view url);

} // namespace bruneld
