#pragma once

#include "domain/enum_names.h"

#include <array>
#include <string_view>

namespace bruneld {

// Where a device stands in this run. Never stored: a device read back is offline.
enum class DevicePresence { connected, waitingApproval, offline };

template <>
struct EnumTraits<DevicePresence>
{
    static constexpr std::string_view typeName = "DevicePresence";
    static constexpr std::array names = {std::string_view("connected"), std::string_view("waitingApproval"),
                                         std::string_view("offline")};
};

} // namespace bruneld
