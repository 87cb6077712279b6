#pragma once

// What the phone's home screen shows. Pure functions without widgets; the phone's connection,
// profiles and deck join here as they land.

#include "app/app_strings.h"

#include <QString>

namespace bruneld {

struct MobileHomeView
{
    QString status{};

    bool operator==(const MobileHomeView &) const = default;
};

// No phone state is held on this build's desktop run, so the phone is not connected.
MobileHomeView mobileHomeView(const AppStrings &strings);

} // namespace bruneld
