/*
 * Defines the one sync status and the text name that the enum helpers use for it.
 */
#pragma once

#include "domain/enum_names.h"

#include <array>
#include <string_view>

namespace bruneld {

enum class SyncStatus { live };

template <>
struct EnumTraits<SyncStatus>
{
    static constexpr std::string_view typeName = "SyncStatus";
    static constexpr std::array names = {std::string_view("live")};
};

} // namespace bruneld
