#pragma once

// Whether a web address can be opened as it stands: the editor says why under the field, and a
// press of the tile fails with the same words instead of handing the opener a guess.

#include <string>
#include <string_view>

namespace bruneld {

// Empty when `url` (trimmed) names something to open: a scheme ("https:", "mailto:") followed by
// more than nothing. Otherwise the reason, in the user's words.
std::string webAddressProblemText(std::string_view url);

} // namespace bruneld
