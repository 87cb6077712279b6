#pragma once

// Whether a message bar shows as an error, as a user sees it: in the error red.

#include "features/mobile/presentation/widgets/phone_message_bar_parts.h"

#include <QColor>

namespace bruneld::test {

inline bool showsAsError(const PhoneMessageBar *bar)
{
    return bar && bar->styleSheet().contains(QColor::fromRgba(PhoneMessageBarParts::errorColor).name());
}

} // namespace bruneld::test
