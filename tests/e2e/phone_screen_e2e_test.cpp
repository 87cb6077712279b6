// The phone's test build (e2e_phone_main.cpp) on an X display, inside the network namespace of
// run-in-namespace.sh: its hook says where a widget is on the screen, real pointer input from
// bruneld_xpointer there reaches it, and its camera films the picture the test names.

#include "domain/pairing_payload.h"
#include "features/host/presentation/pairing/qr_code_image.h"

#include "e2e/host_process.h"
#include "e2e/picture_camera_frame_source.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>

namespace bruneld::test {
namespace {

constexpr int kWaitMs = 60000; // a loaded two-core machine starts a Qt program slowly

// The first line of the output, after `from`, that begins with one of the prefixes.
std::optional<std::string> lineStartingWith(const std::string &output, const std::vector<std::string> &prefixes,
                                            std::size_t from)
{
    std::istringstream lines(output.substr(std::min(from, output.size())));
    for (std::string line; std::getline(lines, line);)
        for (const std::string &prefix : prefixes)
            if (line.starts_with(prefix))
                return line;
    return std::nullopt;
}

// Sends a hook command and returns its answer: the first new line that begins with one of the
// prefixes, or "" when none comes.
std::string ask(HostProcess &phone, const std::string &command, const std::vector<std::string> &answers)
{
    const std::size_t from = phone.output().size();
    phone.write(command);
    std::optional<std::string> answer;
    (void)QTest::qWaitFor(
        [&] {
            answer = lineStartingWith(phone.output(), answers, from);
            return answer.has_value() || !phone.running();
        },
        kWaitMs);
    return answer.value_or(std::string());
}

std::optional<QRect> rectOf(HostProcess &phone, const std::string &label)
{
    const std::string answer = ask(phone, "rect " + label, {"Rect " + label + " ", "No widget " + label});
    std::istringstream fields(answer.substr(std::min(answer.size(), label.size() + 5)));
    int x = 0, y = 0, width = 0, height = 0;
    if (!answer.starts_with("Rect ") || !(fields >> x >> y >> width >> height))
        return std::nullopt;
    return QRect(x, y, width, height);
}

struct PointerRun
{
    int exitCode = -1;
    std::string output;
};

PointerRun pointer(const QStringList &arguments)
{
    QProcess tool;
    // Under LeakSanitizer its table of used suppressions would join the output compared here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"), leakOptions
                                                           + (leakOptions.isEmpty() ? QString() : QStringLiteral(":"))
                                                           + QStringLiteral("print_suppressions=0"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(BRUNELD_XPOINTER), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return {.exitCode = tool.exitCode(),
            .output = (tool.readAllStandardOutput() + tool.readAllStandardError()).trimmed().toStdString()};
}

// Runs the event loop until a timer of the camera's frame period, started now, has fired: a
// frame timer the camera had running was due no later, and timers fire in the order they are due.
void waitOutFramePeriod(std::chrono::milliseconds period)
{
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    probe.start(period);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !probe.isActive(); }, 5000));
}

// The test camera keeps a camera's contract: frames only while started, none before a picture.
TEST(PictureCameraFrameSourceTest, FilmsThePictureOnlyWhileStartedAndGivenOne)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("picture.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file));

    constexpr std::chrono::milliseconds framePeriod(5);
    PictureCameraFrameSource camera(framePeriod);
    int frames = 0;
    std::vector<CameraState> states;
    const auto frameToken = camera.listenFrames([&](const QImage &frame) {
        EXPECT_EQ(frame.pixelColor(0, 0), QColor(Qt::red));
        ++frames;
    });
    const auto stateToken = camera.listenState([&] { states.push_back(camera.state()); });

    EXPECT_TRUE(camera.showPicture(file)); // kept until started
    waitOutFramePeriod(framePeriod);
    EXPECT_EQ(frames, 0);
    camera.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= 3; }, 5000));
    EXPECT_EQ(camera.state(), CameraState::live);
    camera.stop();
    const int stoppedAt = frames;
    waitOutFramePeriod(framePeriod);
    EXPECT_EQ(frames, stoppedAt);
    EXPECT_EQ(states, (std::vector<CameraState>{CameraState::starting, CameraState::live, CameraState::stopped}));

    // A fresh camera started without a picture stays starting; a file without one changes nothing.
    PictureCameraFrameSource warming(framePeriod);
    int warmingFrames = 0;
    const auto warmingToken = warming.listenFrames([&](const QImage &) { ++warmingFrames; });
    warming.start();
    EXPECT_FALSE(warming.showPicture(folder.filePath(QStringLiteral("missing.png"))));
    waitOutFramePeriod(framePeriod);
    EXPECT_EQ(warming.state(), CameraState::starting);
    EXPECT_EQ(warmingFrames, 0);
    EXPECT_TRUE(warming.showPicture(file));
    EXPECT_TRUE(QTest::qWaitFor([&] { return warmingFrames > 0; }, 5000));
    EXPECT_EQ(warming.state(), CameraState::live);
}

class PhoneHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs a display";
        phone.emplace(QStringLiteral(BRUNELD_E2E_PHONE), HostProcessOptions{.onDisplay = true, .withInput = true});
        ASSERT_TRUE(phone->started());
        ASSERT_TRUE(phone->waitForLine("Window shown", kWaitMs)) << phone->output() << phone->errors();
    }

    void TearDown() override
    {
        if (phone && HasFailure())
            std::cout << "Phone output:\n" << phone->output() << phone->errors() << std::endl;
    }

    std::optional<HostProcess> phone;
};

TEST_F(PhoneHookTest, ATapAtAWidgetsScreenRectangleReachesIt)
{
    const std::optional<QRect> window = rectOf(*phone, "runnerWindow");
    ASSERT_TRUE(window) << phone->output();
    EXPECT_EQ(window->size(), QSize(390, 844));
    const std::optional<QRect> tab = rectOf(*phone, "mobile-nav-settings");
    ASSERT_TRUE(tab) << phone->output();
    EXPECT_FALSE(tab->isEmpty());
    EXPECT_TRUE(window->contains(*tab)) << tab->x() << "," << tab->y();
    // The same widget by the text it shows.
    EXPECT_EQ(rectOf(*phone, "Settings"), tab);

    const QPoint centre = tab->center();
    const PointerRun tap = pointer({QStringLiteral("tap"), QString::number(centre.x()), QString::number(centre.y())});
    ASSERT_EQ(tap.exitCode, 0) << tap.output;
    EXPECT_TRUE(tap.output.starts_with("Released at ")) << tap.output;
    EXPECT_EQ(ask(*phone, "shows PAIRED HOST", {"Shown ", "Not shown "}), "Shown PAIRED HOST");

    const PointerRun where = pointer({QStringLiteral("where")});
    EXPECT_EQ(where.output, "Pointer " + std::to_string(centre.x()) + " " + std::to_string(centre.y()));
    EXPECT_EQ(pointer({QStringLiteral("buttons")}).output, "Buttons 0");
}

TEST_F(PhoneHookTest, TheCameraFilmsAPairingCodeAndThePhoneConnectsToIt)
{
    // Stands for the host: it takes the connection and never answers.
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    const std::string url = "ws://127.0.0.1:" + std::to_string(host.serverPort());
    const PairingPayload payload{.hostId = "host-made-up",
                                 .hostName = "Made-up host",
                                 .urls = {url},
                                 .token = "made-up-token",
                                 .expiresAt = fromEpochMs(QDateTime::currentMSecsSinceEpoch() + 600000)};
    // The code on a screen-like white page, as a camera would see the host's window.
    const QImage code = qrCodeImage(payload.toJson(), 6);
    ASSERT_FALSE(code.isNull());
    QImage page(code.width() * 2, code.height() * 2, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(code.width() / 2, code.height() / 2, code);
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("pairing code.png"));
    ASSERT_TRUE(page.save(picture));

    // Without a picture the camera is still starting: nothing is scanned.
    EXPECT_EQ(ask(*phone, "shows Starting camera…", {"Shown ", "Not shown "}), "Shown Starting camera…");
    EXPECT_FALSE(host.hasPendingConnections());

    const std::string missing = folder.filePath(QStringLiteral("none.png")).toStdString();
    EXPECT_EQ(ask(*phone, "camera " + missing, {"Camera showing ", "No picture in "}), "No picture in " + missing);
    EXPECT_EQ(ask(*phone, "camera " + picture.toStdString(), {"Camera showing ", "No picture in "}),
              "Camera showing " + picture.toStdString());
    EXPECT_TRUE(phone->waitForLine("[Mobile] connectToHost: Attempting " + url, kWaitMs)) << phone->output();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.hasPendingConnections(); }, kWaitMs));
    EXPECT_EQ(ask(*phone, "shows Connecting…", {"Shown ", "Not shown "}), "Shown Connecting…");
}

} // namespace
} // namespace bruneld::test
