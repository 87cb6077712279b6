/*
 * Checks which role a list of command-line arguments selects, and the text a role is logged as.
 */
#include "app/platform_role.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(PlatformRoleTest, DesktopIsTheHostUnlessTheMobileRoleIsAsked)
{
    struct Row
    {
        const char *name;
        QStringList arguments;
        PlatformRole expected;
    };
    // The first argument is the program's name. An explicit host role gives the same result as no
    // flag, and --mobile without the role prefix does not select the mobile controller.
    const Row rows[] = {
        {"no arguments", {QStringLiteral("bruneld")}, PlatformRole::desktopHost},
        {"--role=mobile", {QStringLiteral("bruneld"), QStringLiteral("--role=mobile")}, PlatformRole::mobileController},
        {"--role=host", {QStringLiteral("bruneld"), QStringLiteral("--role=host")}, PlatformRole::desktopHost},
        {"other flag", {QStringLiteral("bruneld"), QStringLiteral("--mobile")}, PlatformRole::desktopHost},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platformRoleFromArguments(row.arguments), row.expected);
    }
    EXPECT_EQ(logForm(PlatformRole::mobileController), "PlatformRole.mobileController");
}

} // namespace
} // namespace bruneld
