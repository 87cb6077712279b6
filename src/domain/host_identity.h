#pragma once

#include <string>

namespace bruneld {

// A host's id and display name.
struct HostIdentity
{
    std::string id{};
    std::string name{};

    bool operator==(const HostIdentity &) const = default;
};

} // namespace bruneld
