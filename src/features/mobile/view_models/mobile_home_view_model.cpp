/*
 * Builds the home screen's status text through AppStrings and turns a profile's age into a short
 * English label in the largest unit that fits.
 */
#include "features/mobile/view_models/mobile_home_view_model.h"

#include <algorithm>
#include <chrono>

namespace bruneld {

MobileHomeView mobileHomeView(const AppStrings &strings)
{
    return MobileHomeView{.status = strings.t(QStringLiteral("Not connected"), QStringLiteral("未接続"))};
}

QString profileUpdatedLabel(TimePoint updatedAt, TimePoint now)
{
    using namespace std::chrono;
    const auto age = std::max(now - updatedAt, TimePoint::duration::zero());
    const auto secondsOld = duration_cast<seconds>(age).count();
    if (secondsOld < 60)
        return QStringLiteral("Updated %1 sec ago").arg(secondsOld);
    const auto minutesOld = duration_cast<minutes>(age).count();
    if (minutesOld < 60)
        return QStringLiteral("Updated %1 min ago").arg(minutesOld);
    const auto hoursOld = duration_cast<hours>(age).count();
    if (hoursOld < 24)
        return QStringLiteral("Updated %1h ago").arg(hoursOld);
    // The whole age is converted again here, not a remainder: 47 hours passes the 24-hour test and
    // truncates to "1 day", while 48 hours reads "2 days".
    const auto daysOld = duration_cast<days>(age).count();
    return (daysOld == 1 ? QStringLiteral("Updated %1 day ago") : QStringLiteral("Updated %1 days ago")).arg(daysOld);
}

} // namespace bruneld
