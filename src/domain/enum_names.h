#pragma once

// One name/parse pair for every enum: an enum opts in by specialising EnumTraits with its
// type name and its value names in index order.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

template <typename E>
struct EnumTraits; // { static constexpr std::string_view typeName; static constexpr std::array names; }

// Qt's moc cannot parse concepts; it only needs to skip over this header.
#ifdef Q_MOC_RUN
#define NamedEnum typename
#else
#include <concepts>
#include <type_traits>

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    {
        EnumTraits<E>::typeName
        } -> std::convertible_to<std::string_view>;
    EnumTraits<E>::names.size();
};
#endif

template <NamedEnum E>
constexpr std::string_view name(E value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < EnumTraits<E>::names.size() ? EnumTraits<E>::names[index] : std::string_view();
}

// Exact, case-sensitive match of a value name.
template <NamedEnum E>
constexpr std::optional<E> parseEnum(std::string_view text)
{
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        if (EnumTraits<E>::names[i] == text)
            return static_cast<E>(i);
    return std::nullopt;
}

// "ActionKind.keystroke": how enum values appear in log lines.
template <NamedEnum E>
std::string logForm(E value)
{
    std::string text(EnumTraits<E>::typeName);
    text += '.';
    text += name(value);
    return text;
}

} // namespace bruneld
