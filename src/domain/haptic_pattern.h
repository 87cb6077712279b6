#pragma once

#include "domain/enum_names.h"

#include <array>
#include <string_view>

namespace bruneld {

// The vibration a tile plays when pressed; press wherever a pattern is missing.
enum class HapticPattern { none, press, pull, pinch, heavy };

template <>
struct EnumTraits<HapticPattern>
{
    static constexpr std::string_view typeName = "HapticPattern";
    static constexpr std::array names = {std::string_view("none"), std::string_view("press"), std::string_view("pull"),
                                         std::string_view("pinch"), std::string_view("heavy")};
    static_assert(names.size() == std::size_t(HapticPattern::heavy) + 1);
};

} // namespace bruneld
