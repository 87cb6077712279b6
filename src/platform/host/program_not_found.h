#pragma once

// What a tile whose program cannot be found says, on every platform. Free of Qt: the Windows
// backend uses it too.

#include <string>
#include <string_view>

namespace bruneld {

inline std::string programNotFoundMessage(std::string_view program)
{
    return std::string(program) + " is not a program on this computer. Edit the tile to choose one.";
}

} // namespace bruneld
