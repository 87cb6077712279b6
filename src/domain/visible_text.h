#pragma once

#include <string>
#include <string_view>

namespace bruneld {

// Text a peer chose, cut down to what shows: singleLineText, and also the characters that draw
// nothing (zero-width spaces and joiners, the word joiner and invisible operators, the byte
// order mark, soft hyphens, variation selectors, tags, the Hangul fillers, the braille blank
// and the other format characters), so two texts that show alike are alike. White space at
// both ends (any Unicode space) goes too.
std::string visibleText(std::string_view text);

// Whether the text holds a character that visibleText removes, or a space other than U+0020:
// such a text can show like another one.
bool hasHiddenCharacters(std::string_view text);

} // namespace bruneld
