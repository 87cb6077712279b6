#pragma once

#include "shared/media/material_icons.h"

#include <QColor>
#include <QIcon>

#include <string_view>

namespace bruneld {

// A Material icon, by ligature, as a button icon of that colour.
QIcon glyphIcon(std::string_view ligature, QColor color, int size = 18,
                MaterialIconStyle style = MaterialIconStyle::filled);

} // namespace bruneld
