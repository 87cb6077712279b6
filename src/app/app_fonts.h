#pragma once

#include <QStringList>

namespace bruneld {

// Registers the fonts compiled into the app (IBM Plex Sans JP and the three Material Icons
// styles) with Qt. Safe to call more than once; returns the families that are available.
// Glyphs the embedded fonts lack fall back to the system's CJK fonts.
QStringList loadAppFonts();

} // namespace bruneld
