#pragma once

#include "platform/haptics.h"

namespace bruneld {

// The device services the phone screens use, each behind a narrow interface: main fills them
// for the running platform, tests put doubles in. The pointers are not owned.
struct PhoneServices
{
    Haptics *haptics = nullptr;

    // Services that do nothing: what a desktop without phone hardware has.
    static PhoneServices &desktop();
};

} // namespace bruneld
