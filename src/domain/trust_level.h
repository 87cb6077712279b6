#pragma once

#include "domain/enum_names.h"

#include <array>
#include <string_view>

namespace bruneld {

// Whether the host serves a device. Stored and exported by value name.
enum class TrustLevel { trusted, pending, revoked };

template <>
struct EnumTraits<TrustLevel>
{
    static constexpr std::string_view typeName = "TrustLevel";
    static constexpr std::array names = {std::string_view("trusted"), std::string_view("pending"),
                                         std::string_view("revoked")};
};

} // namespace bruneld
