#pragma once

#include <string>
#include <string_view>

namespace bruneld {

// Text a peer chose, made safe to show on one line: control characters (C0, DEL, C1), line and
// paragraph separators and the bidirectional controls (embeddings, overrides, isolates and the
// marks) are removed, so a name cannot reorder what is shown around it or add lines of its own.
// Anything else, invalid UTF-8 included, is kept as it is.
std::string singleLineText(std::string_view text);

} // namespace bruneld
