#pragma once

// The author's web address, chosen when the app is built (a CMake cache option); both roles'
// Settings tabs show it.

#include <QString>

namespace bruneld {

// "" when the build names none: the author row is left out then.
QString authorAddress();

} // namespace bruneld
