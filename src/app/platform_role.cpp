/*
 * Picks the role from the arguments: an exact, case-sensitive --role=mobile gives
 * mobileController, anything else desktopHost.
 */
#include "app/platform_role.h"

namespace bruneld {

PlatformRole platformRoleFromArguments(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--role=mobile")) ? PlatformRole::mobileController
                                                               : PlatformRole::desktopHost;
}

} // namespace bruneld
