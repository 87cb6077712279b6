#include "app/balanced_wrap.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// Every character 10 wide: a line of n characters is 10 n.
double width(const QString &line)
{
    return 10.0 * line.size();
}

TEST(BalancedWrapTest, AShortTitleWithoutSpacesBreaksNearItsMiddle)
{
    // 13 characters in a room for 12: the label alone would leave "た" by itself.
    EXPECT_EQ(balancedWrap(QStringLiteral("ペアリングが拒否されました"), width, 120),
              QStringLiteral("ペアリングが\n拒否されました"));
    EXPECT_EQ(balancedWrap(QStringLiteral("ペアリングが拒否されました"), width, 200),
              QStringLiteral("ペアリングが拒否されました"));
    // Text with spaces wraps at them as the label does.
    EXPECT_EQ(balancedWrap(QStringLiteral("Pairing rejected"), width, 100), QStringLiteral("Pairing rejected"));
    // Too long for two lines: left to the label.
    EXPECT_EQ(balancedWrap(QStringLiteral("あいうえおかきくけこさしすせそ"), width, 50),
              QStringLiteral("あいうえおかきくけこさしすせそ"));
}

} // namespace
} // namespace bruneld::test
