#include "platform/phone_services.h"

namespace bruneld {

PhoneServices &PhoneServices::desktop()
{
    static DesktopHaptics haptics;
    static PhoneServices services{&haptics};
    return services;
}

} // namespace bruneld
