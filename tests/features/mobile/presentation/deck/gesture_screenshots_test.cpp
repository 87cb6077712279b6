// A picture of the phone deck with its four gesture tiles (stick, wheel, trackpad, volume knob)
// for review, in both languages, under build/screenshots/; checked for the tiles it must show
// and their labels in real glyphs, never pixel by pixel.

#include "app/app_fonts.h"
#include "features/mobile/presentation/deck/controller_deck.h"
#include "features/mobile/presentation/deck/controller_view.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "features/mobile/presentation/deck/stick_card.h"
#include "features/mobile/presentation/deck/trackpad_card.h"
#include "features/mobile/presentation/deck/volume_knob_card.h"
#include "features/mobile/presentation/deck/wheel_card.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_state.h"
#include "state/settings/ui_settings_state.h"
#include "support/memory_credential_store.h"
#include "test_paths.h"

#include "support/glyph_check.h"
#include "support/run_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

ActionDefinition gestureAction(std::string id, std::string label, ActionKind kind, std::uint32_t accent, Json payload)
{
    ActionDefinition action;
    action.id = std::move(id);
    action.label = std::move(label);
    action.kind = kind;
    action.accentValue = accent;
    action.iconCodePoint = 0xe2cb;
    action.payload = std::move(payload);
    return action;
}

class GestureScreenshots : public ::testing::TestWithParam<AppLanguage>
{
protected:
    GestureScreenshots()
        : settings(folder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        loadAppFonts();
        runTask(settings.init());
        settings.setLanguage(GetParam());
        Profile profile;
        profile.id = "prof-gestures";
        profile.name = "Gestures";
        profile.gridRows = 2;
        profile.gridColumns = 2;
        // Held as values, never through JSON, so the knob keeps its legacy kind.
        profile.actions = {
            gestureAction("act-stick", "Camera stick", ActionKind::keyLogic, 0xFF42A5F5,
                          Json{{"controlSurface", "stick3d"}, {"upActionId", "act-x"}}),
            gestureAction("act-wheel", "Timeline wheel", ActionKind::keyLogic, 0xFFAB47BC,
                          Json{{"controlSurface", "wheel"}, {"clockwiseActionId", "act-x"}}),
            gestureAction("act-pad", "Trackpad", ActionKind::keyLogic, 0xFF26A69A,
                          Json{{"controlSurface", "trackpad"}, {"useCase", "magicTrackpad"}}),
            gestureAction("act-knob", "Volume", ActionKind::volumeKnob, 0xFFFFA726, Json{{"stepSize", 2}}),
        };
        mobile = std::make_unique<MobileState>(profile, HostIdentity{.id = "host-001", .name = "desk"},
                                               std::vector<Profile>{profile}, SyncRevision{.revision = 42}, timers);
        scope.setTimers(timers);
        scope.setMobile(mobile.get());
    }
    ~GestureScreenshots() override
    {
        window.reset();
        scope.setMobile<MobileState>(nullptr);
    }

    QTemporaryDir folder;
    ManualTimerSource timers;
    UiSettingsState settings;
    AppStateScope scope;
    std::unique_ptr<MobileState> mobile;
    std::unique_ptr<QWidget> window;
};

TEST_P(GestureScreenshots, GestureDeck)
{
    const bool japanese = GetParam() == AppLanguage::japanese;
    const QSize size(390, 844);
    window = std::make_unique<QWidget>();
    window->setStyleSheet(QStringLiteral("background: #0b0e10;"));
    window->resize(size);
    auto *view = new ControllerView(scope, {}, window.get());
    view->setGeometry(QRect(QPoint(0, 0), size));
    window->show();
    QTest::qWait(50);
    ControllerDeck &deck = *view->deck();

    auto *stick = qobject_cast<KeyLogicStickCard *>(deck.tileFor("act-stick"));
    auto *wheel = qobject_cast<KeyLogicWheelCard *>(deck.tileFor("act-wheel"));
    auto *pad = qobject_cast<KeyLogicTrackpadCard *>(deck.tileFor("act-pad"));
    auto *knob = qobject_cast<VolumeKnobCard *>(deck.tileFor("act-knob"));
    ASSERT_TRUE(stick && wheel && pad && knob);
    EXPECT_EQ(pad->status(), japanese ? QStringLiteral("準備完了") : QStringLiteral("READY"));
    EXPECT_EQ(knob->caption(), japanese ? QStringLiteral("タップ: ") + "MUTE" : QStringLiteral("Tap: MUTE"));
    for (QWidget *tile : std::initializer_list<QWidget *>{stick, wheel, pad, knob}) {
        EXPECT_TRUE(tile->isVisible());
        EXPECT_TRUE(
            QRect(QPoint(0, 0), size).contains(tile->geometry().translated(deck.mapTo(window.get(), QPoint()))));
    }
    for (const char *label : {"Camera stick", "Timeline wheel", "Trackpad", "Volume"})
        expectRealGlyphs(QString::fromLatin1(label), pixelFont(13, QFont::Black));
    expectRealGlyphs(knob->caption(), pixelFont(10, QFont::Medium));

    // The stick pushed up shows its direction.
    const QPoint centre = stick->rect().center();
    QTest::mousePress(stick, Qt::LeftButton, {}, centre, 5);
    QTest::mouseMove(stick, centre + QPoint(0, -60), 10);
    EXPECT_EQ(stick->caption(), "UP");

    const QImage picture = window->grab().toImage();
    const QString folderPath = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
    QDir().mkpath(folderPath);
    EXPECT_TRUE(picture.save(folderPath
                             + QStringLiteral("/phone_gesture_tiles_390x844_%1.png")
                                   .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"))));
    QTest::mouseRelease(stick, Qt::LeftButton, {}, centre + QPoint(0, -60), 1);

    // Landscape: short cells, the stick's pad and caption scaled to them.
    window->resize(size.transposed());
    view->setGeometry(QRect(QPoint(0, 0), size.transposed()));
    QTest::qWait(50);
    stick = qobject_cast<KeyLogicStickCard *>(deck.tileFor("act-stick"));
    ASSERT_TRUE(stick);
    const QPoint middle = stick->rect().center();
    QTest::mousePress(stick, Qt::LeftButton, {}, middle, 5);
    QTest::mouseMove(stick, middle + QPoint(0, -60), 10);
    EXPECT_EQ(stick->caption(), "UP");
    EXPECT_TRUE(window->grab().save(folderPath
                                    + QStringLiteral("/phone_gesture_tiles_844x390_%1.png")
                                          .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"))));
    QTest::mouseRelease(stick, Qt::LeftButton, {}, middle + QPoint(0, -60), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, GestureScreenshots, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         [](const ::testing::TestParamInfo<AppLanguage> &row) {
                             return row.param == AppLanguage::japanese ? std::string("japanese")
                                                                       : std::string("english");
                         });

} // namespace
} // namespace bruneld::test
