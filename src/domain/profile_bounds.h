#pragma once

// What one profile may hold when it comes from outside the host's own editor (a Profiles file,
// a sync from the host): its texts are cut, and a file of more actions than one page of the
// largest grid is no deck anyone laid out. Laying out a text of a million characters, or tens of
// thousands of tiles, holds the GUI thread for seconds.

#include "domain/json.h"
#include "domain/profile.h"
#include "domain/spanned_grid.h"

#include <cstddef>

namespace bruneld {

inline constexpr std::size_t kMaxShownTextCharacters = 256;
inline constexpr std::size_t kMaxProfileActions = std::size_t(maxSpannedGridSide) * maxSpannedGridSide;

// The name, the labels and the subtitles cut to kMaxShownTextCharacters characters.
void cutProfileTexts(Profile &profile);

// The length of the "actions" list of a profile's JSON form (0 when it is no list), counted
// before the profile is read.
std::size_t profileActionCount(const Json &map);

} // namespace bruneld
