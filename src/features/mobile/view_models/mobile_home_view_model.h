#pragma once

// What the phone's home screen shows. Pure functions without widgets; the phone's connection,
// profiles and deck join here as they land.

#include "app/app_strings.h"
#include "domain/epoch_time.h"

#include <QString>

namespace bruneld {

struct MobileHomeView
{
    QString status{};

    bool operator==(const MobileHomeView &) const = default;
};

// No phone state is held on this build's desktop run, so the phone is not connected.
MobileHomeView mobileHomeView(const AppStrings &strings);

// "Updated " and a profile's age in whole units rounded toward zero: seconds under a minute,
// then minutes, hours, days. A time ahead of now (the host's clock runs ahead of the phone's)
// counts as no age at all, never a negative one.
QString profileUpdatedLabel(TimePoint updatedAt, TimePoint now);

} // namespace bruneld
