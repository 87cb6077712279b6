// The Pair tab in the three window shapes a phone gives it (upright, landscape, a small phone), in
// both languages, under build/screenshots/: its pairing card is whole on the screen without
// scrolling, every control on it is at least 44 px each way, and the camera block's status texts
// show whole in every state.

#include "features/mobile/presentation/phone_screen_fixture.h"
#include "features/mobile/presentation/waiting_approval_dialog.h"
#include "support/home_tabs.h"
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

    const QList<QSize> shapes{QSize(390, 844), QSize(844, 390), QSize(320, 568)};

    void save(const QString &name, QSize size) const
    {
        const QString language = GetParam() == AppLanguage::japanese ? QStringLiteral("ja") : QStringLiteral("en");
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grab().toImage().save(folder
                                                  + QStringLiteral("/phone_pair_%1_%2x%3_%4.png")
                                                        .arg(name)
                                                        .arg(size.width())
                                                        .arg(size.height())
                                                        .arg(language)));
    }

    // The status panel's title and line: each as high as its wrapped text needs, inside the
    // block, and clear of the panel's other parts.
    void expectStatusWhole() const
    {
        const CameraOnScreen shown = block();
        ASSERT_FALSE(shown.showsPicture());
        const QRect area(QPoint(0, 0), shown.size());
        const auto rectOf = [&](const QWidget *part) {
            return QRect(part->mapTo(shown.widget, QPoint(0, 0)), part->size());
        };
        const QWidget *parts[] = {shown.iconLabel(), shown.spinner(), shown.titleLabel(), shown.lineLabel(),
                                  shown.part("mobile-scan-again-button")};
        for (const QLabel *label : {shown.titleLabel(), shown.lineLabel()}) {
            SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
            ASSERT_TRUE(label->isVisible());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_TRUE(area.contains(rectOf(label)))
                << rectOf(label).y() << "+" << rectOf(label).height() << " in " << area.height();
            for (const QWidget *other : parts) {
                if (other == label || !other->isVisible())
                    continue;
                EXPECT_FALSE(rectOf(other).intersects(rectOf(label))) << other->objectName().toStdString();
            }
        }
    }
};

TEST_P(PairTabShapes, TheCardFitsAndEveryControlTakesAFinger)
{
    // A recent host, so that its card and Reconnect show too.
    runTask(storage->saveHostConnection("host-009", "Old desk", "ws://127.0.0.1:9"));
    camera.startsAs = CameraState::noCamera;
    openScreen();
    for (const QSize size : shapes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        settle();
        save(QStringLiteral("tab"), size);
        expectStatusWhole();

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

TEST_P(PairTabShapes, TheSessionStatesShowTheirTextsWhole)
{
    openScreen();
    scanAndWaitForApproval();
    find<WaitingApprovalDialog>("waitingApprovalDialog")->hide();
    for (const QSize size : shapes) {
        SCOPED_TRACE("waiting " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        settle();
        save(QStringLiteral("waiting_shape"), size);
        expectStatusWhole();
    }
    window->resize(shapes.front());
    runTask(approvePendingDevice(*host));
    ASSERT_TRUE(waitUntilSynced(*phone));
    ASSERT_TRUE(waitUntil([&] { return phoneTabShown(screen) == kControllerTab; }));
    click("mobile-nav-pair");
    // The tallest panel: icon, title, line and the Scan QR again button.
    for (const QSize size : shapes) {
        SCOPED_TRACE("connected " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        settle();
        save(QStringLiteral("connected_shape"), size);
        ASSERT_TRUE(shown("mobile-scan-again-button"));
        expectStatusWhole();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PairTabShapes, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         languageParamName);

} // namespace
} // namespace bruneld::test
