#include "features/mobile/view_models/phone_accent.h"

#include <algorithm>

namespace bruneld::phone {

QColor harmonizeAccent(QColor color, QColor surface)
{
    constexpr double mix = 0.16;
    const auto lerp = [](double from, double to) { return from + (to - from) * mix; };
    const QColor blended =
        QColor::fromRgbF(float(lerp(color.redF(), surface.redF())), float(lerp(color.greenF(), surface.greenF())),
                         float(lerp(color.blueF(), surface.blueF())), float(lerp(color.alphaF(), surface.alphaF())));
    const QColor hsl = blended.toHsl();
    const float hue = std::max(0.0f, hsl.hslHueF());
    const double saturation = std::clamp(hsl.hslSaturationF() * 0.88, 0.18, 0.82);
    const double lightness = std::clamp(hsl.lightnessF() * 0.92, 0.30, 0.76);
    return QColor::fromHslF(hue, float(saturation), float(lightness), hsl.alphaF()).toRgb();
}

} // namespace bruneld::phone
