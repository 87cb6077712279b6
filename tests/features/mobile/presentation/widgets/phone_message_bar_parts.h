#pragma once

// The tests' way into parts of phone_message_bar.h that no owner of it calls.

#include "features/mobile/presentation/widgets/phone_message_bar.h"

namespace bruneld {
struct PhoneMessageBarParts
{
    static constexpr QRgb errorColor = PhoneMessageBar::errorColor;
};
} // namespace bruneld
