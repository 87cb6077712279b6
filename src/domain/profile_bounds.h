#pragma once

// What one profile may hold: its texts are cut when it comes from outside the host's own editor
// (a Profiles file, a sync from the host), and no road (the folder, an import, the editor, a
// sync to the phone) takes more actions than one page of the largest grid holds, which is no
// deck anyone laid out. Laying out a text of a million characters, or tens of thousands of
// tiles, holds the GUI thread for seconds.

#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_bundle.h"
#include "domain/spanned_grid.h"

#include <cstddef>
#include <string>

namespace bruneld {

inline constexpr std::size_t kMaxShownTextCharacters = 256;
inline constexpr std::size_t kMaxProfileActions = std::size_t(maxSpannedGridSide) * maxSpannedGridSide;
// The profiles one import may bring: as many as a phone takes in one sync.
inline constexpr std::size_t kMaxImportedProfiles = 1000;

// The name, the labels and the subtitles cut to kMaxShownTextCharacters characters.
void cutProfileTexts(Profile &profile);

// The length of the "actions" list of a profile's JSON form (0 when it is no list), counted
// before the profile is read.
std::size_t profileActionCount(const Json &map);

// "more than N actions", the words for a profile over kMaxProfileActions.
std::string tooManyActionsText();
// Why an edit that would take a profile past kMaxProfileActions is refused.
std::string actionBoundText();

// Throws RecordError when a bundle (its JSON form, counted before it is read, or the record)
// holds more than kMaxImportedProfiles profiles or a profile of more than kMaxProfileActions.
void checkImportBounds(const Json &bundle);
void checkImportBounds(const ProfileBundle &bundle);

} // namespace bruneld
