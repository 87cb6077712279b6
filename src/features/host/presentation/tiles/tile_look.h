#pragma once

// How an action looks on every host tile and card: its accent harmonised against the surface
// it sits on, and which icon it shows (a picture, a Rive file or a Material icon).

#include "domain/action_definition.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace bruneld {

inline constexpr QRgb editorTileSurface = 0xFF161A1D;
inline constexpr QRgb deckTileSurface = 0xFF0D1117;

// Blends the colour towards the surface, then keeps saturation within 0.18..0.82 and lightness
// within 0.30..0.74, so every accent reads on the tile. Channels come out in 256 steps.
QColor harmonizeAccent(const QColor &color, const QColor &surface = QColor(0xFF, 0xFF, 0xFF), double mix = 0.16);

// An action's stored 32-bit ARGB accent.
QColor accentColor(std::int64_t argb);

// "imageTintMode" "accent" tints, "original" keeps the colours, anything else tints pictures
// of the mono-icon site only.
bool shouldTintActionImage(const std::optional<std::string> &imagePath, const Json &payload);

// What an action's icon is, decided from the action alone (first match wins).
struct TileIconLook
{
    enum class Source { picture, rive, materialIcon };

    Source source = Source::materialIcon;
    QString address{};         // the trimmed picture address or Rive path
    bool isWebAddress = false; // "http://" or "https://", case-sensitive: anything else is a file
    bool tint = false;
    std::uint32_t codePoint = 0; // the fallback icon's

    static TileIconLook of(const ActionDefinition &action);
    // Equal keys show the same thing, so tiles may share one icon.
    QString key() const;

    bool operator==(const TileIconLook &) const = default;
};

} // namespace bruneld
