#include "shared/identity/device_check_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace bruneld {
namespace {

TEST(DeviceCheckCodeTest, IsTheBase32StartOfTheIdsSha256)
{
    // Python: base64.b32encode(hashlib.sha256(b"abc").digest())[:6]
    EXPECT_EQ(deviceCheckCode("abc"), "XJ4BNP");
    EXPECT_EQ(deviceCheckCode("legit-1"), "FYR7NC");
    EXPECT_EQ(deviceCheckCode("").size(), kDeviceCheckCharacters);
}

TEST(DeviceCheckCodeTest, IdsThatLookAlikeGetDifferentCodes)
{
    // Each row shows like "legit-1" (or ends like it) to a person reading the card.
    const char *const ids[] = {
        "legit-1",
        "Iegit-1",              // capital I for l
        "l\xD0\xB5git-1",       // Cyrillic е
        "legit-1 ",             // a trailing space
        "legit-l",              // l for 1
        "other-legit-1",        // the same end
        "mob-\xD7\x90\xD7\x91", // right-to-left letters
    };
    std::set<std::string> codes;
    for (const char *id : ids) {
        const std::string code = deviceCheckCode(id);
        EXPECT_EQ(code.size(), kDeviceCheckCharacters) << id;
        EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"), std::string::npos) << code;
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), std::size(ids));
}

} // namespace
} // namespace bruneld
