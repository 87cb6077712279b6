#pragma once

#include <optional>

namespace bruneld {

// A copyWith argument that an explicit null clears: outer empty keeps the old value, an inner
// empty clears it, an inner value replaces it. Write `.imagePath = cleared<std::string>` to clear;
// `std::nullopt` would mean "keep".
template <typename T>
using Nullable = std::optional<std::optional<T>>;

template <typename T>
inline const std::optional<T> cleared{};

template <typename T>
std::optional<T> applied(const Nullable<T> &change, const std::optional<T> &old)
{
    return change ? *change : old;
}

} // namespace bruneld
