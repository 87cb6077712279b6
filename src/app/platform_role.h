#pragma once

// The role of the running program, fixed for the run.

// moc reads this through the root view's header and cannot parse the enum-name concepts.
#ifndef Q_MOC_RUN
#include "domain/enum_names.h"
#endif

#include <QStringList>

#include <array>
#include <string_view>

namespace bruneld {

enum class PlatformRole {
    desktopHost,      // host home screen
    mobileController, // phone home screen
};

#ifndef Q_MOC_RUN
template <>
struct EnumTraits<PlatformRole>
{
    static constexpr std::string_view typeName = "PlatformRole";
    static constexpr std::array names = {std::string_view("desktopHost"), std::string_view("mobileController")};
};
#endif

} // namespace bruneld
