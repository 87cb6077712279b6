/*
 * Derives an action's colours and icon choice from its stored data, without any state of its own.
 * Accents are blended in RGB, then taken through HSL and back so that saturation and lightness can
 * be limited without moving the hue. The icon choice is a plain value that can be compared, or
 * turned into a key for sharing.
 */
#include "features/host/presentation/tiles/tile_look.h"

#include "domain/json_values.h"
#include "shared/scraping/icon_site_url.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

struct Hsl
{
    double hue = 0; // degrees
    double saturation = 0;
    double lightness = 0;
};

// Expects channels in 0..1. A grey has no chroma and returns early with hue and saturation 0,
// which also keeps the divisions below from dividing by zero.
Hsl toHsl(double red, double green, double blue)
{
    const double high = std::max({red, green, blue});
    const double low = std::min({red, green, blue});
    Hsl hsl;
    hsl.lightness = (high + low) / 2;
    const double chroma = high - low;
    if (chroma <= 0)
        return hsl;
    if (hsl.lightness < 1)
        hsl.saturation = std::clamp(chroma / (1 - std::abs(2 * hsl.lightness - 1)), 0.0, 1.0);
    double hue = 0;
    // The strongest channel picks the 120-degree span and the other two place the hue within it.
    // With red strongest and blue above green the result is negative: (1, 0, 0.5) gives -0.5, so
    // -30 degrees, which the last step turns into 330.
    if (high == red)
        hue = std::fmod((green - blue) / chroma, 6.0);
    else if (high == green)
        hue = (blue - red) / chroma + 2;
    else
        hue = (red - green) / chroma + 4;
    hsl.hue = hue * 60;
    if (hsl.hue < 0)
        hsl.hue += 360;
    return hsl;
}

struct Rgb
{
    double red = 0;
    double green = 0;
    double blue = 0;
};

// The inverse of toHsl for hues in 0..360. Hue 330, saturation 1 and lightness 0.5 give chroma 1,
// sector 5.5, second 0.5 and match 0, hence (1, 0, 0.5) again.
Rgb fromHsl(const Hsl &hsl)
{
    const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const double sector = hsl.hue / 60;
    const double second = chroma * (1 - std::abs(std::fmod(sector, 2.0) - 1));
    const double match = hsl.lightness - chroma / 2;
    Rgb rgb;
    if (sector < 1)
        rgb = {chroma, second, 0};
    else if (sector < 2)
        rgb = {second, chroma, 0};
    else if (sector < 3)
        rgb = {0, chroma, second};
    else if (sector < 4)
        rgb = {0, second, chroma};
    else if (sector < 5)
        rgb = {second, 0, chroma};
    else
        rgb = {chroma, 0, second};
    return {rgb.red + match, rgb.green + match, rgb.blue + match};
}

int toByte(double channel)
{
    return int(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
}

} // namespace

QColor harmonizeAccent(const QColor &color, const QColor &surface, double mix)
{
    const auto blend = [mix](double from, double to) { return std::clamp(from + (to - from) * mix, 0.0, 1.0); };
    const double alpha = blend(color.alphaF(), surface.alphaF());
    const double red = blend(color.redF(), surface.redF());
    const double green = blend(color.greenF(), surface.greenF());
    const double blue = blend(color.blueF(), surface.blueF());

    // Pure red over white at mix 0.16 becomes (1, 0.16, 0.16): saturation 1 and lightness 0.58.
    // Scaling gives 0.88 and 0.5336, and the saturation is then capped at 0.82. Alpha is blended
    // too but bypasses these limits.
    Hsl hsl = toHsl(red, green, blue);
    hsl.saturation = std::clamp(hsl.saturation * 0.88, 0.18, 0.82);
    hsl.lightness = std::clamp(hsl.lightness * 0.92, 0.30, 0.74);
    const Rgb rgb = fromHsl(hsl);
    return QColor(toByte(rgb.red), toByte(rgb.green), toByte(rgb.blue), toByte(alpha));
}

QColor accentColor(std::int64_t argb)
{
    // The mask keeps the low 32 bits, so a negative stored value works as well: -1 becomes
    // 0xFFFFFFFF. fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would
    // ignore.
    return QColor::fromRgba(QRgb(std::uint32_t(argb & 0xFFFFFFFF)));
}

bool shouldTintActionImage(const std::optional<std::string> &imagePath, const Json &payload)
{
    const std::string mode = readText(payload, "imageTintMode", Trim::yes, "");
    if (mode == "accent")
        return true;
    if (mode == "original")
        return false;
    return imagePath && isIcooonUrl(*imagePath);
}

TileIconLook TileIconLook::of(const ActionDefinition &action)
{
    TileIconLook look;
    // Clamped rather than masked: a negative code point becomes 0 instead of wrapping to a large
    // one. It is set before the early return below because pictures and Rive files need it as
    // their fallback.
    look.codePoint = std::uint32_t(std::clamp<std::int64_t>(action.iconCodePoint, 0, 0xFFFFFFFF));
    const std::string picture = action.imagePath ? trimmed(*action.imagePath) : std::string();
    // A path of blanks only counts as no picture, so the Rive path still gets its turn.
    if (!picture.empty()) {
        look.source = Source::picture;
        look.address = QString::fromStdString(picture);
        look.isWebAddress =
            look.address.startsWith(QLatin1String("http://")) || look.address.startsWith(QLatin1String("https://"));
        look.tint = shouldTintActionImage(picture, action.payload);
        return look;
    }
    const std::string rive = action.rivePath ? trimmed(*action.rivePath) : std::string();
    if (!rive.empty()) {
        look.source = Source::rive;
        look.address = QString::fromStdString(rive);
    }
    return look;
}

QString TileIconLook::key() const
{
    // The address comes last because it may contain any character, even the separator. A Material
    // icon with code point 59530 gives "2o59530|". isWebAddress is left out, as it follows from
    // the address.
    return QString::number(int(source)) + QLatin1Char(tint ? 't' : 'o') + QString::number(codePoint) + QLatin1Char('|')
           + address;
}

} // namespace bruneld
