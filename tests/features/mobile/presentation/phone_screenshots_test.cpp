// Pictures of the phone's Pair tab at 390 × 844 in both languages under build/screenshots/, one
// for every state of the camera block and one of the approval dialog; each is checked for what it
// must show (the state's text in real glyphs, the reticle's teal corners, the dark panel).

#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/mobile/presentation/camera_block_parts.h"
#include "features/mobile/presentation/scanner_reticle.h"
#include "features/mobile/presentation/scanner_reticle_parts.h"
#include "features/mobile/presentation/waiting_approval_dialog.h"
#include "features/mobile/presentation/widgets/phone_message_bar.h"
#include "features/mobile/view_models/scanner_reticle_geometry.h"
#include "test_paths.h"

#include "features/mobile/presentation/phone_screen_fixture.h"
#include "support/glyph_check.h"
#include "support/home_tabs.h"
#include "support/language_param.h"

#include <QDir>
#include <QLabel>
#include <QTcpServer>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Compares the three colour channels one by one and ignores alpha. The tolerance is inclusive:
// with the default 40, a red of 100 matches 140 but not 141.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A stand-in camera picture: a desk in soft light, with no code on it.
QImage deskPicture()
{
    // Wide like a camera frame, not upright like the phone. The picture has to stay free of
    // anything the decoder could read, because tests feed it to stand for a view without a code.
    QImage picture(1280, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient light(0, 0, 1280, 720);
    light.setColorAt(0, QColor(0x8a, 0x7a, 0x68));
    light.setColorAt(1, QColor(0x3a, 0x34, 0x30));
    painter.fillRect(picture.rect(), light);
    painter.setBrush(QColor(0x24, 0x2a, 0x30));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(380, 160, 520, 330), 16, 16);
    painter.setBrush(QColor(0xd8, 0xe4, 0xe8));
    // Inset by 20 px on every side of the dark rectangle (400 − 380, 180 − 160, 900 − 880, 490 −
    // 470), which leaves an even dark frame.
    painter.drawRect(QRect(400, 180, 480, 290));
    return picture;
}

// Runs each test once per language. A test brings the screen into a state, grabs it with take() or
// takeAs(), and hands the picture to expectPanel(), which reads both the picture and the live
// widgets. openScreen() has to come first, since screen and window are null until then.
class PhoneScreenshots : public PhoneScreenTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    void SetUp() override
    {
        // Set before any test calls openScreen(), so the screen is built in the language under
        // test.
        settings.setLanguage(GetParam());
        settle();
    }
    bool japanese() const { return GetParam() == AppLanguage::japanese; }
    QString t(const char *english, const char *japaneseText) const
    {
        // Chooses by the test's parameter, not by the language set at the moment, so the result
        // stays the same while a test switches languages.
        return japanese() ? QString::fromUtf8(japaneseText) : QString::fromUtf8(english);
    }

    QString path(const QString &name) const
    {
        // mkpath also succeeds when the folder is already there. The language suffix keeps the two
        // runs from overwriting each other: "phone_pair_no_camera" becomes
        // phone_pair_no_camera_ja.png or phone_pair_no_camera_en.png.
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name + (japanese() ? QStringLiteral("_ja.png") : QStringLiteral("_en.png"));
    }

    QImage take(const QString &name) { return takeAs(QStringLiteral("phone_pair_") + name); }
    QImage takeAs(const QString &fullName)
    {
        // Both animations are pinned to a fixed phase before settling, so the repaint is through
        // by the time of the grab and the moving parts look alike in every run. The backdrop and
        // the reticle are found even while hidden, so this also works on the other tabs.
        RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.35);
        ScannerReticleParts::freezeAt(*block().reticle(), 0.4);
        settle();
        QImage picture = window->grab().toImage();
        // A grab is measured in device pixels, so this also shows that the pixel ratio is 1. The
        // pixel checks rely on that, as they use widget coordinates to index the picture.
        EXPECT_EQ(picture.size(), QSize(390, 844));
        EXPECT_TRUE(picture.save(path(fullName)));
        return picture;
    }

    // In window coordinates, which are those of the grabbed picture.
    QRect blockRect() const { return QRect(block().mapTo(window.get(), QPoint(0, 0)), block().size()); }

    // Checks the state's title, its real glyphs and the dark panel behind it.
    void expectPanel(const QImage &picture, const QString &title)
    {
        // The picture must have been taken in the state the screen is still in: the texts come
        // from the live labels, the colour from the picture.
        EXPECT_FALSE(block().showsPicture());
        // The accessible name is compared because the shown text may contain a line break, which
        // the loop below splits on.
        EXPECT_EQ(block().titleLabel()->accessibleName(), title);
        // A title on two lines is broken near its middle, never before one lone character.
        for (const QString &line : block().titleLabel()->text().split(QLatin1Char('\n')))
            EXPECT_GE(line.size(), 3) << line.toStdString();
        EXPECT_TRUE(block().titleLabel()->isVisible());
        expectRealGlyphs(*block().titleLabel());
        // The second line is checked only where the state shows one.
        if (block().lineLabel()->isVisible())
            expectRealGlyphs(*block().lineLabel());
        const QRect area = blockRect();
        // The tolerance of 12 is much tighter than the default, as the panel is a plain fill.
        EXPECT_TRUE(near(picture.pixelColor(area.left() + 30, area.top() + 12),
                         QColor::fromRgba(CameraBlockParts::panelColor), 12));
    }
};

// Walks one screen through all the states in turn. Each step starts from what the one before left
// behind, so steps can't be reordered or dropped on their own.
TEST_P(PhoneScreenshots, EveryCameraBlockStateAndTheDialog)
{
    // Has to be set before the screen opens, so that the first picture catches the camera still
    // starting.
    camera.startsAs = CameraState::starting;
    openScreen();

    const QImage starting = take(QStringLiteral("camera_starting"));
    expectPanel(starting, t("Starting camera…", "カメラを起動中…"));

    camera.setState(CameraState::live);
    // The frame is decoded on a worker thread; settle() waits for the pool to go idle before the
    // picture is taken.
    camera.feed(deskPicture());
    settle();
    const QImage live = take(QStringLiteral("camera_live"));
    ASSERT_TRUE(block().showsPicture());
    const QRect area = blockRect();
    // scanWindow() answers in the block's own coordinates, so the result is moved to the block's
    // place in the window to index the picture.
    const QRectF scan = reticle::scanWindow(block().size()).translated(area.topLeft());
    const QColor teal = QColor::fromRgba(AppColors::primary);
    // Along the top edge of each bracket, clear of the rounded corner.
    for (const QPointF &point : {scan.topLeft() + QPointF(20, 0), scan.topRight() + QPointF(-20, 0),
                                 scan.bottomLeft() + QPointF(20, 0), scan.bottomRight() + QPointF(-20, 0)})
        EXPECT_TRUE(near(live.pixelColor(point.toPoint()), teal)) << point.x() << "," << point.y();
    // The surround is dimmed: darker than the same picture inside the window.
    EXPECT_LT(live.pixelColor(area.left() + 8, area.center().y()).lightness(), 120);

    camera.startsAs = CameraState::noCamera;
    // Stopped and started again so that the new startsAs comes into play; the next two states are
    // reached the same way.
    camera.stop();
    camera.start();
    settle();
    expectPanel(take(QStringLiteral("no_camera")), t("No camera found", "カメラが見つかりません"));

    camera.startsAs = CameraState::failed;
    camera.stop();
    camera.start();
    settle();
    expectPanel(take(QStringLiteral("camera_failed")), t("Camera unavailable", "カメラを使用できません"));

    camera.startsAs = CameraState::live;
    camera.stop();
    camera.start();
    PairingPayload expired = payload();
    // Taken from the phone's manual clock, not the system's. With the 1 s advance that follows,
    // the code is 2 s past its expiry when it is shown.
    expired.expiresAt = phoneTimers.now() - 1s;
    // Past the decoder's gap since the last picture.
    phoneTimers.advance(1s);
    showCode(expired.toJson());
    ASSERT_TRUE(waitUntil([&] { return shown("pairErrorText"); }));
    // Takes the code out of view again, so the picture shows the error over the desk.
    camera.feed(deskPicture());
    settle();
    take(QStringLiteral("expired_code"));
    expectRealGlyphs(*find<QLabel>("pairErrorText"));

    // A server that takes the connection and never answers the upgrade: the phone stays connecting.
    QTcpServer silent;
    // No port is given, so the system picks a free one, which serverPort() puts into the address
    // below.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    PairingPayload hanging = payload();
    hanging.urls = {"wss://127.0.0.1:" + std::to_string(silent.serverPort())};
    phoneTimers.advance(1s);
    showCode(hanging.toJson());
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::connecting; }));
    settle();
    expectPanel(take(QStringLiteral("connecting")), t("Connecting…", "接続中…"));
    EXPECT_TRUE(shown("mobile-cancel-button"));
    click("mobile-cancel-button");
    // Cancelling must bring back the camera's picture, as the next scan is made from there.
    ASSERT_TRUE(waitUntil([&] { return block().showsPicture(); }));

    phoneTimers.advance(1s);
    scanAndWaitForApproval();
    settle();
    WaitingApprovalDialog *dialog = find<WaitingApprovalDialog>("waitingApprovalDialog");
    // A card inside the phone's window over a scrim: no window of its own, no black corners.
    ASSERT_FALSE(dialog->isWindow());
    // The dialog covers the whole screen widget; the card inside it is checked for horizontal
    // centring only.
    EXPECT_EQ(dialog->geometry(), screen->rect());
    EXPECT_EQ(find("waitingApprovalCard")->geometry().center().x(), screen->rect().center().x());
    const QImage waiting = take(QStringLiteral("waiting_dialog"));
    // A point 4 px in from the dialog's corner lies on the scrim, not on the card. Black would
    // read 0 and fail the lower bound.
    const QColor corner = waiting.pixelColor(dialog->mapTo(window.get(), QPoint(4, 4)));
    EXPECT_GT(corner.lightness(), 60) << "the scrim lets the backdrop through";
    EXPECT_LT(corner.lightness(), 220) << "the scrim darkens the phone's screen";
    expectRealGlyphs(*find<QLabel>("waitingApprovalTitle"));
    expectRealGlyphs(*find<QLabel>("waitingApprovalText"));
    EXPECT_EQ(find<QLabel>("waitingApprovalTitle")->text(), t("Waiting for approval", "接続の承認待ち"));
    // Hiding the dialog uncovers the waiting panel under it. The request itself stays pending, and
    // the host rejects it below.
    dialog->hide();
    settle();
    expectPanel(take(QStringLiteral("waiting")), t("Waiting for approval…", "承認待ちです…"));

    rejectPendingDevice(*host);
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));
    settle();
    expectPanel(take(QStringLiteral("rejected")), t("Pairing rejected", "ペアリングが拒否されました"));
    click("mobile-try-again-button");
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));

    // The same code counts again once it has left the view.
    showNothing();
    waitForDecoding();
    phoneTimers.advance(1s);
    scanAndWaitForApproval();
    runTask(approvePendingDevice(*host));
    ASSERT_TRUE(waitUntilSynced(*phone));
    // The phone switches to the Controller tab by itself after syncing. Waiting for that first
    // keeps the switch from coming after the click and covering the Pair tab again.
    ASSERT_TRUE(waitUntil([&] { return phoneTabShown(screen) == kControllerTab; }));
    click("mobile-nav-pair");
    expectPanel(take(QStringLiteral("connected")), t("Connected", "接続済み"));
    EXPECT_TRUE(shown("mobile-scan-again-button"));
}

// Every message that tells the user what happened and what to do, in its place on the screen.
TEST_P(PhoneScreenshots, EveryMessageOfASessionThatEnded)
{
    camera.startsAs = CameraState::live;
    openScreen();
    camera.feed(deskPicture());
    // Opened before any pairing, so the tab shows its hint to pair.
    openPhoneTab(screen, kControllerTab);
    settle();
    EXPECT_TRUE(shown("mobile-pair-hint"));
    takeAs(QStringLiteral("phone_message_never_paired"));
    expectRealGlyphs(*find<QLabel>("mobile-pair-hint-text"));

    pairAndSync(*phone);
    runTask(host->revokeDevice(deviceId(*phone)));
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(),
              t("This phone was revoked on the host", "この端末はホストで取り消されました"));
    settle();
    takeAs(QStringLiteral("phone_message_revoked"));
    EXPECT_TRUE(shown("mobile-offline-strip"));
    expectRealGlyphs(*find<QLabel>("mobile-offline-text"));
    // Removed so that the next wait can't be met by the old message.
    PhoneMessageBar::removeCurrent(screen);
    // Needs the test host to have at least one profile with an action. The phone is offline after
    // the revocation, so the tap yields a message.
    phone->executeAction(host->profiles().front().actions.front().id);
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(), t("Not connected", "未接続"));
    settle();
    takeAs(QStringLiteral("phone_message_offline_tap"));
    PhoneMessageBar::removeCurrent(screen);

    // The host moved: the stored address answers no more.
    settleHost();
    // Copied out before the host is destroyed, as the expected texts below need the name.
    const QString hostName = QString::fromStdString(host->hostIdentity().name);
    host.reset();
    click("mobile-offline-reconnect-button");
    ASSERT_TRUE(waitUntil([&] { return shown("pairErrorText"); }));
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(),
              japanese()
                  ? hostName
                        + QStringLiteral("に接続できませんでした。ホストが起動していて、この端末と同じネットワーク"
                                         "にあるか確認してください。別のアドレスに移った場合だけ、コードをもう一"
                                         "度読み取ってください。")
                  : QStringLiteral("Could not reach ") + hostName
                        + QStringLiteral(". Check that it is running and on the same network as this phone. "
                                         "Scan its code again only if it moved to another address."));
    settle();
    takeAs(QStringLiteral("phone_message_unreachable"));
    // The line is made in the language shown now, not the one of the failure.
    const QString told = find<QLabel>("pairErrorText")->text();
    // japanese() still answers for the test's parameter, so the branches below are crossed on
    // purpose: the Japanese run expects the English sentence and the other way round.
    settings.setLanguage(japanese() ? AppLanguage::english : AppLanguage::japanese);
    settle();
    EXPECT_TRUE(find<QLabel>("pairErrorText")
                    ->text()
                    .startsWith(japanese() ? QStringLiteral("Could not reach ") + hostName
                                           : hostName + QStringLiteral("に接続できませんでした")))
        << find<QLabel>("pairErrorText")->text().toStdString();
    settings.setLanguage(GetParam());
    settle();
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(), told);
    expectRealGlyphs(*find<QLabel>("pairErrorText"));

    // The keyring does not answer: the Pair tab says why Reconnect cannot work.
    folders.credentials->unavailable = true;
    // The order matters: the scope lets go of the phone before it is destroyed, and the phone goes
    // before the storage it was given a raw pointer to. The new storage opens on the same folders,
    // so the recent host is still known.
    scope.setMobile<MobileState>(nullptr);
    phone.reset();
    storage = folders.openStorage();
    phone = startPhone(phoneTimers, storage.get());
    scope.setMobile(phone.get());
    runTask(phone->disconnect()); // a change the screens follow
    EXPECT_TRUE(waitUntil([&] { return find<QLabel>("recentHostLine")->text().contains(t("keyring", "キーリング")); }))
        << find<QLabel>("recentHostLine")->text().toStdString();
    takeAs(QStringLiteral("phone_message_keyring_locked"));
    expectRealGlyphs(*find<QLabel>("recentHostLine"));
}

// A stale code and a refusal by the host both end in the rejected status; pairRejection() and the
// panel's texts tell them apart.
TEST_P(PhoneScreenshots, ACodeOutOfDateIsToldApartFromARefusal)
{
    camera.startsAs = CameraState::live;
    openScreen();
    // A code the host showed before it was restarted: its expiry is still ahead.
    PairingPayload old = payload();
    // Only the token differs from the running host's payload; the address still leads to it.
    old.token = "9b2f4c1e-0d7a-4e55-8a31-6c0b5e2d7f10";
    showCode(old.toJson());
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));
    settle();
    EXPECT_EQ(phone->pairRejection(), PairRejection::staleCode);
    expectPanel(take(QStringLiteral("code_out_of_date")), t("Code out of date", "コードが古くなっています"));
    EXPECT_EQ(block().lineLabel()->text(),
              t("This code is out of date. Scan the code the host shows now.",
                "このコードは古くなっています。ホストに今表示されているコードを読み取ってください。"));
    EXPECT_TRUE(shown("mobile-try-again-button"));

    click("mobile-try-again-button");
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
}

// Three tests in two languages make six cases, with languageParamName naming the language in each.
INSTANTIATE_TEST_SUITE_P(Languages, PhoneScreenshots, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         languageParamName);

} // namespace
} // namespace bruneld::test
