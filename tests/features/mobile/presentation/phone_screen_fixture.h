#pragma once

// The phone home screen in a 390 × 844 window over the real host and phone on 127.0.0.1, with
// scripted camera, sensor and lifecycle, recording haptics and sounds, on the phone's manual clock.

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "features/host/presentation/pairing/qr_code_image.h"
#include "features/mobile/presentation/camera_block.h"
#include "features/mobile/presentation/mobile_home_screen.h"
#include "features/mobile/presentation/pair_view.h"
#include "features/mobile/presentation/scanner_reticle.h"
#include "features/mobile/presentation/widgets/busy_spinner.h"
#include "platform/phone/phone_services.h"
#include "state/app_state_scope.h"
#include "state/mobile/mobile_road_fixture.h"
#include "state/settings/ui_settings_state.h"

#include "support/build_speed.h"
#include "support/recording_haptics.h"
#include "support/recording_system_sounds.h"
#include "support/scripted_phone_platform.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld::test {

class PhoneScreenTest : public MobileRoadTest
{
protected:
    PhoneScreenTest()
        : settings(folders.folder.filePath(QStringLiteral("config/ui.ini")), folders.credentials)
        , scope(&settings)
    {
        loadAppFonts();
        runTask(settings.init());
        scope.setMobile(phone.get());
        scope.setTimers(phoneTimers);
        services = PhoneServices{
            .haptics = &haptics, .sounds = &sounds, .motion = &motion, .lifecycle = &lifecycle, .camera = &camera};
        scope.setPhoneServices(services);
    }

    ~PhoneScreenTest() override
    {
        window.reset();
        settle();
    }

    MobileHomeScreen &openScreen()
    {
        window = std::make_unique<QWidget>();
        AppTheme::apply(*window);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new MobileHomeScreen(scope, window.get());
        layout->addWidget(screen);
        window->resize(390, 844);
        window->show();
        settle();
        return *screen;
    }

    // Queued refreshes, the workers' results (the camera's frames are decoded on one) and the
    // messages on the channel both ways get through.
    void settle()
    {
        roundTrip();
        (void)waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, forThisBuild(10000));
        settleEvents();
    }

    // The camera block as a user reads it: the status panel's parts by object name; the camera's
    // picture shows while the panel does not.
    struct CameraOnScreen
    {
        CameraBlock *widget = nullptr;

        template <typename T = QWidget>
        T *part(const char *name) const
        {
            T *found = widget ? widget->findChild<T *>(QLatin1String(name)) : nullptr;
            EXPECT_NE(found, nullptr) << "no " << name;
            return found;
        }
        bool showsPicture() const { return !part("cameraStatusPanel")->isVisibleTo(widget); }
        QLabel *titleLabel() const { return part<QLabel>("cameraStatusTitle"); }
        QLabel *lineLabel() const { return part<QLabel>("cameraStatusLine"); }
        QLabel *iconLabel() const { return part<QLabel>("cameraStatusIcon"); }
        BusySpinner *spinner() const { return part<BusySpinner>("cameraStatusSpinner"); }
        ScannerReticle *reticle() const { return part<ScannerReticle>("cameraReticle"); }
        QSize size() const { return widget->size(); }
        QPoint mapTo(const QWidget *parent, QPoint at) const { return widget->mapTo(parent, at); }
    };
    CameraOnScreen block() const
    {
        auto *found = find<CameraBlock>("cameraBlock");
        EXPECT_NE(found, nullptr) << "no camera block";
        return {found};
    }
    QString blockTitle() const { return block().showsPicture() ? QString() : block().titleLabel()->text(); }
    template <typename T = QWidget>
    T *find(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    bool shown(const char *name) const
    {
        QWidget *widget = find(name);
        return widget && widget->isVisible();
    }
    void click(const char *name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        button->click();
        settle();
    }

    // Shows the code to the camera as a frame of its own.
    void showCode(const std::string &text)
    {
        const QImage code = qrCodeImage(text, 6);
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        painter.drawImage((frame.width() - code.width()) / 2, (frame.height() - code.height()) / 2, code);
        painter.end();
        camera.feed(frame);
    }
    // A frame without a code: the code shown before has left the view.
    void showNothing()
    {
        QImage empty(640, 480, QImage::Format_RGB32);
        empty.fill(Qt::white);
        camera.feed(empty);
    }
    // Waits until the decoder has had the frame (no timers are due at once on the manual clock).
    void waitForDecoding() { settle(); }

    int connectAttempts() const
    {
        return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [](const std::string &line) {
            return line.starts_with("[Mobile] connectToHost: Attempting");
        }));
    }

    void scanAndWaitForApproval()
    {
        showCode(payload().toJson());
        ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::waitingApproval; }));
        ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
        ASSERT_TRUE(waitUntil([&] { return shown("waitingApprovalDialog"); }));
    }

    UiSettingsState settings;
    AppStateScope scope;
    RecordingHaptics haptics;
    RecordingSystemSounds sounds;
    ScriptedMotionSensor motion;
    ScriptedAppLifecycle lifecycle;
    ScriptedCamera camera;
    PhoneServices services;
    std::unique_ptr<QWidget> window;
    MobileHomeScreen *screen = nullptr;
};

} // namespace bruneld::test
