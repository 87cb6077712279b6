// The phone's platform services: the listener tokens they all hand out, the lifecycle mapping
// from Qt, the accelerometer's rule for fake backends, and the do-nothing desktop set.

#include "platform/phone/app_lifecycle.h"
#include "platform/phone/listeners.h"
#include "platform/phone/phone_services.h"
#include "platform/phone/qt_camera_frame_source.h"
#include "platform/phone/qt_motion_sensor.h"

#include "platform/phone/qt_camera_frame_source_parts.h"
#include "support/scripted_phone_platform.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace bruneld {
namespace {

TEST(Listeners, TokensUnregisterAlsoWhileBeingCalled)
{
    Listeners<int> listeners;
    std::vector<std::string> calls;
    std::unique_ptr<ListenerToken> second;
    auto first = listeners.add([&](int value) {
        calls.push_back("first " + std::to_string(value));
        second.reset(); // the second one is not called after this
    });
    second = listeners.add([&](int value) { calls.push_back("second " + std::to_string(value)); });
    listeners.notify(1);
    EXPECT_EQ(calls, std::vector<std::string>{"first 1"});
    first.reset();
    EXPECT_TRUE(listeners.empty());
    listeners.notify(2);
    EXPECT_EQ(calls.size(), 1u);

    // A token that outlives its list does nothing when it goes.
    std::unique_ptr<ListenerToken> orphan;
    {
        Listeners<> shortLived;
        orphan = shortLived.add([] {});
    }
    orphan.reset();
}

TEST(QtAppLifecycle, FollowsTheApplicationState)
{
    QtAppLifecycle lifecycle;
    std::vector<AppLifecycleState> seen;
    auto token = lifecycle.listen([&](AppLifecycleState state) { seen.push_back(state); });
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    for (Qt::ApplicationState state :
         {Qt::ApplicationSuspended, Qt::ApplicationHidden, Qt::ApplicationInactive, Qt::ApplicationActive})
        Q_EMIT application->applicationStateChanged(state);
    EXPECT_EQ(seen, (std::vector{AppLifecycleState::paused, AppLifecycleState::hidden, AppLifecycleState::inactive,
                                 AppLifecycleState::resumed}));
    token.reset();
    Q_EMIT application->applicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(QtMotionSensor, FakeBackendsAreNoSensor)
{
    EXPECT_FALSE(QtMotionSensor::isRealBackend("dummy.accelerometer"));
    EXPECT_FALSE(QtMotionSensor::isRealBackend(""));
    EXPECT_TRUE(QtMotionSensor::isRealBackend("iio-sensor-proxy.accelerometer"));
    EXPECT_TRUE(QtMotionSensor::isRealBackend("linux.accelerometer"));

    // Whatever this machine has, listening and letting go is safe.
    QtMotionSensor sensor;
    auto token = sensor.listen([](const MotionSample &) {});
    token.reset();
}

TEST(PhoneServices, TheDesktopSetIsCompleteAndInert)
{
    PhoneServices &services = PhoneServices::desktop();
    ASSERT_NE(services.haptics, nullptr);
    ASSERT_NE(services.sounds, nullptr);
    ASSERT_NE(services.motion, nullptr);
    ASSERT_NE(services.lifecycle, nullptr);
    ASSERT_NE(services.camera, nullptr);
    EXPECT_FALSE(services.haptics->hasVibrator());
    EXPECT_FALSE(services.motion->isAvailable());
    int changes = 0;
    auto token = services.camera->listenState([&] { ++changes; });
    services.camera->start();
    EXPECT_EQ(services.camera->state(), CameraState::noCamera);
    services.camera->stop();
    EXPECT_EQ(services.camera->state(), CameraState::stopped);
    EXPECT_EQ(changes, 2);
}

// The same contract for every camera without a device: the double the screen tests use, the
// desktop's stand-in and the Qt Multimedia source on a machine without a camera.
TEST(CameraFrameSources, WithoutACameraEachReportsNoCameraOnceAndStopsCleanly)
{
    test::ScriptedCamera scripted;
    scripted.startsAs = CameraState::noCamera;
    NoCameraFrameSource none;
    QtCameraFrameSource qt;
    std::vector<std::pair<const char *, CameraFrameSource *>> sources{{"scripted", &scripted}, {"desktop", &none}};
    if (!QtCameraFrameSourceParts::hasVideoInput())
        sources.emplace_back("qt multimedia", &qt);
    for (const auto &[name, source] : sources) {
        SCOPED_TRACE(name);
        int changes = 0;
        int frames = 0;
        auto states = source->listenState([&] { ++changes; });
        auto pictures = source->listenFrames([&](const QImage &) { ++frames; });
        EXPECT_EQ(source->state(), CameraState::stopped);
        source->start();
        EXPECT_EQ(source->state(), CameraState::noCamera);
        EXPECT_TRUE(source->failureReason().isEmpty());
        source->start();
        EXPECT_EQ(changes, 1);
        source->stop();
        source->stop();
        EXPECT_EQ(source->state(), CameraState::stopped);
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(frames, 0);
    }
}

} // namespace
} // namespace bruneld
