#pragma once

// The named mouse operations of mouse tasks and trackpad triggers. Standard C++ only.

#include <string_view>

namespace bruneld {

// Operations that act on the window under focus rather than wherever the pointer or the system
// is: the engine raises the profile's target window first for these.
bool mouseOperationUsesForegroundWindow(std::string_view operation);

} // namespace bruneld
