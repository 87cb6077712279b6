/*
 * Declares the choices offered by three interface settings and gives each enumerator a text name
 * through an EnumTraits specialisation. The settings code stores that name and parses it back on
 * load.
 */
#pragma once

// The enumerations of the UI settings; stored and compared by value name.

#include "domain/enum_names.h"

#include <array>
#include <string_view>

namespace bruneld {

enum class AppLanguage { english, japanese };
enum class MobileControllerIconShape { circle, square };
enum class MobileControllerGridAlignment { top, center, bottom };

// The names stand in the order of the enumerators. Renaming one makes values stored under the old
// name unreadable, and loading then takes the default.
template <>
struct EnumTraits<AppLanguage>
{
    static constexpr std::string_view typeName = "AppLanguage";
    static constexpr std::array names = {std::string_view("english"), std::string_view("japanese")};
};
template <>
struct EnumTraits<MobileControllerIconShape>
{
    static constexpr std::string_view typeName = "MobileControllerIconShape";
    static constexpr std::array names = {std::string_view("circle"), std::string_view("square")};
};
template <>
struct EnumTraits<MobileControllerGridAlignment>
{
    static constexpr std::string_view typeName = "MobileControllerGridAlignment";
    static constexpr std::array names = {std::string_view("top"), std::string_view("center"),
                                         std::string_view("bottom")};
};

} // namespace bruneld
