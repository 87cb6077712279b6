/*
 * Gives the phone tiles their accent colour and keeps text readable against a background. The
 * accent goes through a blend towards the surface and then limits in HSL. Readability rests on a
 * contrast measure built from relative luminance: readableOn first tests the colour as it is, and
 * only when that falls short searches for a mix with white or black. Nothing here keeps state
 * between calls.
 */
#include "features/mobile/view_models/phone_accent.h"

#include <algorithm>
#include <cmath>

namespace bruneld::phone {

QColor harmonizeAccent(QColor color, QColor surface)
{
    constexpr double mix = 0.16;
    const auto lerp = [](double from, double to) { return from + (to - from) * mix; };
    const QColor blended =
        QColor::fromRgbF(float(lerp(color.redF(), surface.redF())), float(lerp(color.greenF(), surface.greenF())),
                         float(lerp(color.blueF(), surface.blueF())), float(lerp(color.alphaF(), surface.alphaF())));
    const QColor hsl = blended.toHsl();
    // Qt gives a grey the hue -1. It is raised to 0 because the saturation floor below needs a
    // real hue to act on.
    const float hue = std::max(0.0f, hsl.hslHueF());
    const double saturation = std::clamp(hsl.hslSaturationF() * 0.88, 0.18, 0.82);
    const double lightness = std::clamp(hsl.lightnessF() * 0.92, 0.30, 0.76);
    return QColor::fromHslF(hue, float(saturation), float(lightness), hsl.alphaF()).toRgb();
}

namespace {

// Undoes the sRGB curve for each channel before weighting. The weights add up to 1, so black gives
// 0 and white 1, and contrastRatio tops out at 1.05 / 0.05 = 21. Alpha plays no part.
double relativeLuminance(const QColor &color)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QColor mixed(const QColor &from, const QColor &to, double amount)
{
    const auto lerp = [amount](double a, double b) { return float(a + (b - a) * amount); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), from.alphaF());
}

} // namespace

double contrastRatio(QColor first, QColor second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(QColor color, QColor background, double minimumRatio)
{
    if (contrastRatio(color, background) >= minimumRatio)
        return color;
    // White and black contrast equally at a luminance of about 0.18, roughly 4.6 to 1 each, so the
    // default ratio of 4.5 is within reach on either side. A higher ratio may not be, and then
    // high stays 1 and the result is plain white or black.
    const QColor target = relativeLuminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // The ratio grows steadily along the mix: the least mix that reaches it, by halving.
    double low = 0.0;
    double high = 1.0;
    // Twenty halvings narrow the mix to about a millionth. Apart from its starting value, high has
    // passed the test, which is why it is returned and not low.
    for (int step = 0; step < 20; ++step) {
        const double middle = (low + high) / 2;
        if (contrastRatio(mixed(color, target, middle), background) >= minimumRatio)
            high = middle;
        else
            low = middle;
    }
    return mixed(color, target, high);
}

} // namespace bruneld::phone
