// bruneld in the phone role as a developer starts it, twice over the same fresh folders, inside
// the network namespace of run-in-namespace.sh.

#include "e2e/host_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

namespace bruneld::test {
namespace {

constexpr const char *kRoleLine = "[App] Platform role: mobileController (linux)";
constexpr const char *kDeviceIdPrefix = "[Mobile] Device id: ";

std::string lineAfter(const std::string &output, const std::string &prefix)
{
    const std::size_t at = output.starts_with(prefix) ? 0 : output.find("\n" + prefix);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + (at == 0 ? 0 : 1) + prefix.size();
    return output.substr(start, output.find('\n', start) - start);
}

// Starts the phone role, waits until its window stands and returns its device id.
std::string runPhoneOnce(const QString &root)
{
    HostProcess phone(QStringLiteral(BRUNELD_HOST), {.arguments = {QStringLiteral("--role=mobile")}, .root = root});
    EXPECT_TRUE(phone.started());
    EXPECT_TRUE(phone.waitForLine(kRoleLine)) << phone.output();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lineAfter(phone.output(), kDeviceIdPrefix).empty(); }, 30000))
        << phone.output();
    // The program prints nothing once its window stands: a start-up that fails after the id is
    // given this long to say so.
    QTest::qWait(500);
    EXPECT_TRUE(phone.running()) << phone.output() << phone.errors();
    EXPECT_FALSE(phone.hasLine("[App] Start-up failed")) << phone.output();
    return lineAfter(phone.output(), kDeviceIdPrefix);
}

TEST(PhoneProcessTest, StartsTwiceWithTheSameDeviceId)
{
    QTemporaryDir root;
    const std::string first = runPhoneOnce(root.path());
    ASSERT_TRUE(first.starts_with("mob-")) << first;
    EXPECT_EQ(first.size(), 4u + 36u) << first;
    const QString settings = root.path() + QStringLiteral("/XDG_CONFIG_HOME/Bruneld/phone.ini");
    EXPECT_TRUE(QFile::exists(settings));

    const std::string second = runPhoneOnce(root.path());
    EXPECT_EQ(second, first);
}

// The host's own stand-in phone state is never connected: its log says nothing of a phone.
TEST(PhoneProcessTest, TheHostLogsNoDemoPhoneState)
{
    HostProcess host(QStringLiteral(BRUNELD_HOST));
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitForLine("[Host] Signaling server started on wss://127.0.0.1:9876")) << host.output();
    EXPECT_EQ(host.output().find("Demo phone state"), std::string::npos) << host.output();
}

// Under Xvfb (the display test runs it there): the first screen is the Pair tab, and a machine
// without a camera says so in the camera block.
TEST(PhoneProcessTest, ShowsThePairTabWithNoCameraOnTheDisplay)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const QString screenshot = QStringLiteral(BRUNELD_PHONE_SCREENSHOT);
    QDir().mkpath(QFileInfo(screenshot).absolutePath());
    QFile::remove(screenshot);
    HostProcess phone(QStringLiteral(BRUNELD_GRAB),
                      {.arguments = {screenshot, QStringLiteral("--role=mobile")}, .onDisplay = true});
    ASSERT_TRUE(phone.started());
    ASSERT_TRUE(phone.waitForLine("Screenshot written to " + screenshot.toStdString())) << phone.output();
    EXPECT_TRUE(phone.waitForLine("Visible text: Pair a host")) << phone.output();
    EXPECT_TRUE(phone.hasLine("Visible text: No camera found")) << phone.output();
    EXPECT_TRUE(phone.hasLine("Visible text: This device cannot scan a pairing code.")) << phone.output();
    EXPECT_FALSE(phone.hasLine("[App] Start-up failed")) << phone.output();

    const QImage image(screenshot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(390, 844));
    // The camera block's dark panel, below the title and above the hints.
    const QColor panel = image.pixelColor(60, 160);
    EXPECT_LT(panel.lightness(), 40) << panel.name().toStdString();
}

} // namespace
} // namespace bruneld::test
