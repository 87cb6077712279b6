/*
 * Moves the active profile by a step among the synced ones and tells the user through a haptic
 * click and a toast. Every check comes before the first effect, so a false result means nothing
 * was felt, switched or shown.
 */
#include "features/mobile/presentation/deck/profile_switch.h"

#include "features/mobile/view_models/relative_profile.h"
#include "platform/phone/phone_services.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

namespace bruneld {

bool switchRelativeProfileWithToast(AppStateScope &scope, const ControllerTabHooks &hooks, int step)
{
    const MobileReading *mobile = scope.mobileReading();
    if (!mobile || !mobile->activeProfile())
        return false;
    std::vector<ProfilePreview> profiles;
    profiles.reserve(mobile->profiles().size());
    for (const ProfilePtr &profile : mobile->profiles())
        profiles.push_back({.id = profile->id, .name = profile->name});
    // The neighbour is found by the active profile's id, not by an index kept here.
    const std::optional<ProfilePreview> target = relativeProfileTarget(profiles, mobile->activeProfile()->id, step);
    if (!target)
        return false;
    if (Haptics *haptics = scope.phoneServices().haptics)
        haptics->selectionClick();
    scope.mobileProfiles()->switchProfile(target->id);
    // target is a value held here, so its name can still be read after the switch.
    showProfileToast(hooks, QString::fromStdString(target->name));
    return true;
}

void showProfileToast(const ControllerTabHooks &hooks, const QString &name)
{
    if (hooks.showToast)
        hooks.showToast(name, profileToastWidth, profileToastDuration);
}

} // namespace bruneld
