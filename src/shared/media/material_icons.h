#pragma once

// The icon numbers stored with actions, turned into Material icons. Each icon is drawn by its
// ligature in the Material Icons font of its style, so the same number shows the same picture
// on every tile, preview and editor.

#include <cstdint>
#include <span>
#include <string_view>

namespace bruneld {

enum class MaterialIconStyle { filled, outlined, rounded };

struct MaterialIcon
{
    std::uint32_t codePoint;   // as stored in actions
    std::string_view name;     // e.g. "volume_up_outlined"
    std::string_view ligature; // the text that draws it in the style's font, e.g. "volume_up"
    MaterialIconStyle style;
};

// The icon of the table for that number, or now_widgets_outlined for any other number.
const MaterialIcon &materialIconForCodePoint(std::uint32_t codePoint);

// Every icon of the table, in the alphabetical order of their names.
std::span<const MaterialIcon> materialIconTable();

// The icon shown for numbers the table does not know.
const MaterialIcon &fallbackMaterialIcon();

// "Material Icons", "Material Icons Outlined" or "Material Icons Round".
std::string_view materialIconFontFamily(MaterialIconStyle style);

} // namespace bruneld
