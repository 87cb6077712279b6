/*
 * Checks the name a phone shows for itself, built as user@machine from whichever parts are usable,
 * with a fixed text when neither is.
 */
#include "platform/phone/device_name.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

TEST(DeviceNameTest, TheUserAndTheMachineNameThePhoneAndTheFixedTextOnlyWithoutEither)
{
    struct Case
    {
        const char *name;
        std::string user;
        std::string machine;
        std::string expected;
    };
    // One character over the limit, so the result must lose exactly one.
    const std::string sixtyFive(65, 'a');
    const Case cases[] = {
        {"both", "mika", "studio-pc", "mika@studio-pc"},
        {"no user", "", "studio-pc", "studio-pc"},
        {"no machine", "mika", "", "mika"},
        {"localhost names no machine", "mika", "localhost", "mika"},
        {"neither", "", "localhost.localdomain", "Tovar iPhone"},
        {"control characters and line breaks go", "mi\nka\x01", "pc\t", "mika@pc"},
        {"blank parts", "  ", " ", "Tovar iPhone"},
        {"at most 64 characters", sixtyFive, "", std::string(64, 'a')},
        {"Japanese user name", "美香", "desk", "美香@desk"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(deviceDisplayName(each.user, each.machine, "Tovar iPhone"), each.expected) << each.name;
    // This overload is given neither user nor machine, so the test can only ask for some text and
    // not for a certain one.
    EXPECT_FALSE(deviceDisplayName("Tovar iPhone").empty());
}

} // namespace
} // namespace bruneld::test
