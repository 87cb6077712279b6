// The Pair tab in the three window shapes a phone gives it (upright, landscape, a small phone), in
// both languages, under build/screenshots/: its pairing card is whole on the screen without
// scrolling, and every control on it is at least 44 px each way.

#include "features/mobile/presentation/phone_screen_fixture.h"
#include "support/language_param.h"
#include "test_paths.h"

#include <QAbstractButton>
#include <QDir>
#include <QScrollArea>

namespace bruneld::test {
namespace {

class PairTabShapes : public PhoneScreenTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    void SetUp() override
    {
        settings.setLanguage(GetParam());
        settle();
    }
};

TEST_P(PairTabShapes, TheCardFitsAndEveryControlTakesAFinger)
{
    // A recent host, so that its card and Reconnect show too.
    runTask(storage->saveHostConnection("host-009", "Old desk", "ws://127.0.0.1:9"));
    camera.startsAs = CameraState::noCamera;
    openScreen();
    const QString language = GetParam() == AppLanguage::japanese ? QStringLiteral("ja") : QStringLiteral("en");
    const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    for (const QSize size : {QSize(390, 844), QSize(844, 390), QSize(320, 568)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        settle();
        EXPECT_TRUE(window->grab().toImage().save(
            folder
            + QStringLiteral("/phone_pair_tab_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(language)));

        auto *view = find("pairView");
        auto *scroll = view->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        const QWidget *viewport = scroll->viewport();
        const QRect card(find("pairCard")->mapTo(viewport, QPoint(0, 0)), find("pairCard")->size());
        EXPECT_TRUE(viewport->rect().contains(card))
            << card.y() << "+" << card.height() << " in " << viewport->height();
        for (const char *name :
             {"mobile-reconnect-button", "mobile-nav-pair", "mobile-nav-controller", "mobile-nav-settings"}) {
            SCOPED_TRACE(name);
            auto *button = find<QAbstractButton>(name);
            ASSERT_TRUE(button && button->isVisible());
            EXPECT_GE(button->width(), 44);
            EXPECT_GE(button->height(), 44);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PairTabShapes, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         languageParamName);

} // namespace
} // namespace bruneld::test
