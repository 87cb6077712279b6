#pragma once

// Hotkey text as the action editor writes it and the host reads it: key names joined by "+",
// trimmed, in any case, modifiers in any position. Shared by the Win32 and X11 backends, which
// each bring their own key table. Standard C++ only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

enum class KeyModifier : std::uint8_t { ctrl, shift, alt, win };

// A set of modifiers; pressing always goes in the fixed order ctrl, shift, alt, win.
class KeyModifiers
{
public:
    void add(KeyModifier modifier) { m_bits |= bit(modifier); }
    void add(KeyModifiers other) { m_bits |= other.m_bits; }
    bool contains(KeyModifier modifier) const { return (m_bits & bit(modifier)) != 0; }
    bool empty() const { return m_bits == 0; }
    std::vector<KeyModifier> inPressOrder() const;
    friend bool operator==(KeyModifiers, KeyModifiers) = default;

private:
    static std::uint8_t bit(KeyModifier modifier) { return std::uint8_t(1u << unsigned(modifier)); }
    std::uint8_t m_bits = 0;
};

inline constexpr std::size_t maxHotkeyNames = 32;

// Split at "+", trim, lower-case (ASCII), drop empty pieces, keep at most the first 32.
std::vector<std::string> splitKeystrokeParts(std::string_view text);

// "ctrl"/"control", "shift", "alt"/"option", "win"/"meta"/"cmd"/"command".
std::optional<KeyModifier> modifierFromLabel(std::string_view name);

// "f" and a whole number from 1 to 24.
std::optional<int> functionKeyNumber(std::string_view name);

std::string asciiLowered(std::string_view text);
std::string_view trimmedAscii(std::string_view text);

template <typename Key>
struct ParsedChord
{
    enum class Outcome {
        chord,       // send modifiers + keys
        notAChord,   // nothing readable, or the first key has no entry: the caller may fall back
        unsupported, // a name without an entry after a supported key: fail, send nothing
    };
    Outcome outcome = Outcome::notAChord;
    KeyModifiers modifiers;
    std::vector<Key> keys;
    std::string unsupportedName;
};

inline std::string unsupportedHotkeyMessage(std::string_view name)
{
    return "Invalid argument(s): Unsupported hotkey token: " + std::string(name);
}

// lookup(name) -> std::optional<Key>. Modifiers named twice count once; keys named twice are
// pressed twice.
template <typename Key, typename Lookup>
ParsedChord<Key> parseChord(std::string_view text, Lookup &&lookup)
{
    ParsedChord<Key> parsed;
    const auto names = splitKeystrokeParts(text);
    for (const auto &name : names) {
        if (const auto modifier = modifierFromLabel(name)) {
            parsed.modifiers.add(*modifier);
            continue;
        }
        std::optional<Key> key = lookup(name);
        if (!key) {
            if (parsed.keys.empty())
                return ParsedChord<Key>{};
            return ParsedChord<Key>{ParsedChord<Key>::Outcome::unsupported, {}, {}, name};
        }
        parsed.keys.push_back(std::move(*key));
    }
    if (parsed.modifiers.empty() && parsed.keys.empty())
        return ParsedChord<Key>{};
    parsed.outcome = ParsedChord<Key>::Outcome::chord;
    return parsed;
}

} // namespace bruneld
