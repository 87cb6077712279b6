#pragma once

// The tests' way into parts of settings_slider_tile.h that no owner of it calls.

#include "features/mobile/presentation/settings/settings_slider_tile.h"

namespace bruneld {
struct SettingsSliderTileParts
{
    static QSlider *slider(const SettingsSliderTile &of) { return of.slider(); }
};
} // namespace bruneld
