// The phone home screen against the real host on 127.0.0.1: scanning, the approval dialog, the
// pair view's controls, the keep-alive, timer announcements, motion gestures and the frame.

#include "app/kept_picture_effect_parts.h"
#include "app/rich_backdrop_parts.h"
#include "features/mobile/presentation/mobile_deck_navigation.h"
#include "features/mobile/presentation/mobile_deck_navigation_parts.h"
#include "features/mobile/presentation/scanner_reticle.h"
#include "features/mobile/presentation/waiting_approval_dialog.h"
#include "features/mobile/presentation/widgets/busy_spinner.h"
#include "features/mobile/presentation/widgets/phone_message_bar.h"
#include "features/mobile/presentation/widgets/phone_message_bar_look.h"
#include "platform/phone/qt_camera_frame_source.h"
#include "shared/identity/device_check_code.h"

#include "features/mobile/presentation/phone_screen_fixture.h"
#include "platform/phone/qt_camera_frame_source_parts.h"

#include "app/card_frame.h"
#include "app/kept_picture_effect.h"
#include "app/rich_backdrop.h"
#include "features/mobile/presentation/deck/deck_panel.h"
#include "support/backdrop_frames.h"
#include "support/home_tabs.h"
#include "support/image_difference.h"
#include "support/kept_picture_difference.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Follows one pairing from scan to synced deck and back to a new scan. The fixture's camera is fed
// frames by hand and the phone's clock moves only when the test moves it, so the asserts after
// each wait describe a settled stage rather than a race.
TEST_F(PhoneScreenTest, AScannedCodeConnectsOnceAndApprovalSwitchesToTheController)
{
    openScreen();
    EXPECT_EQ(camera.starts, 1);
    EXPECT_TRUE(block().showsPicture());
    EXPECT_TRUE(block().reticle()->isVisible());

    // Two frames see the code: one connection.
    showCode(payload().toJson());
    // Shown with no clock step in between, so both frames reach the phone at the same moment of
    // its clock, before the first connection can have got any further.
    showCode(payload().toJson());
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::waitingApproval; }));
    // The third frame comes a full second later on the phone's clock, when the phone already waits
    // for approval, so it proves that the running attempt and not just a short pause holds further
    // connections back.
    phoneTimers.advance(1s);
    showCode(payload().toJson());
    // Without this wait the count below could be read before the last frame had been looked at,
    // and would pass for the wrong reason.
    waitForDecoding();
    EXPECT_EQ(connectAttempts(), 1);
    // The camera stops while the block shows the connection.
    EXPECT_EQ(camera.state(), CameraState::stopped);

    ASSERT_TRUE(waitUntil([&] { return shown("waitingApprovalDialog"); }));
    EXPECT_EQ(blockTitle(), QStringLiteral("Waiting for approval…"));
    EXPECT_EQ(block().lineLabel()->text(),
              QStringLiteral("Ask the host to approve \"%1\"").arg(QString::fromStdString(host->hostIdentity().name)));
    EXPECT_TRUE(shown("mobile-cancel-button"));
    EXPECT_FALSE(find<WaitingApprovalDialog>("waitingApprovalDialog")->isWindow())
        << "a card inside the phone's window";
    EXPECT_EQ(find<QLabel>("waitingApprovalTitle")->text(), QStringLiteral("Waiting for approval"));

    // The phone's status and the host's list of pending devices change on different sides of the
    // connection, so the host side is waited for before the optional is dereferenced.
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
    // The same check the host's approval card shows.
    const std::string code = deviceCheckCode(pendingDevice(*host)->id);
    // An assert rather than an expectation: with a code of the wrong length the text comparison
    // below would say nothing useful.
    ASSERT_EQ(code.size(), kDeviceCheckCharacters);
    EXPECT_EQ(find<QLabel>("waitingApprovalCheck")->text(),
              QStringLiteral("Check that the host shows ") + QString::fromStdString(code));
    EXPECT_TRUE(find<QLabel>("waitingApprovalCheck")->isVisible());
    runTask(approvePendingDevice(*host));
    ASSERT_TRUE(waitUntilSynced(*phone));
    // The tab follows the sync through the event loop, so it is polled rather than read straight
    // after the sync.
    ASSERT_TRUE(waitUntil([&] { return phoneTabShown(screen) == kControllerTab; }));
    EXPECT_EQ(find<WaitingApprovalDialog>("waitingApprovalDialog"), nullptr);
    EXPECT_TRUE(phoneTabDestination(screen, kControllerTab)->isChecked());

    // Back on the Pair tab the block reads connected and offers a new scan, not Reconnect.
    click("mobile-nav-pair");
    EXPECT_EQ(blockTitle(), QStringLiteral("Connected"));
    EXPECT_FALSE(shown("mobile-reconnect-button"));
    EXPECT_FALSE(shown("mobile-cancel-button"));
    // Still the one start from opening the screen: coming back to the Pair tab while connected
    // does not run the camera. The new scan below is what brings it back.
    EXPECT_EQ(camera.starts, 1);
    click("mobile-scan-again-button");
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    settle();
    EXPECT_TRUE(block().showsPicture());
    EXPECT_EQ(camera.state(), CameraState::live);
}

// The counterpart of the test above: there approval moves the user from the Pair tab to the
// Controller, here the user has already gone elsewhere and must not be pulled away.
TEST_F(PhoneScreenTest, ApprovalOnTheSettingsTabKeepsTheSettingsTab)
{
    openScreen();
    scanAndWaitForApproval();
    click("mobile-nav-settings");
    runTask(approvePendingDevice(*host));
    ASSERT_TRUE(waitUntilSynced(*phone));
    ASSERT_TRUE(waitUntil([&] { return find<WaitingApprovalDialog>("waitingApprovalDialog") == nullptr; }));
    // The dialog's end has been seen, but a tab switch could still be queued behind it. Letting
    // the event loop run first makes the unchanged tab mean something.
    settle();
    EXPECT_EQ(phoneTabShown(screen), kSettingsTab);
}

// A rejection is a state of its own, not a plain disconnect: the block keeps its message, and the
// camera picture comes back only once Try again has moved the phone to disconnected.
TEST_F(PhoneScreenTest, RejectionShowsTheRejectedBlockUntilTryAgain)
{
    openScreen();
    scanAndWaitForApproval();
    rejectPendingDevice(*host);
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::rejected; }));
    ASSERT_TRUE(waitUntil([&] { return find<WaitingApprovalDialog>("waitingApprovalDialog") == nullptr; }));
    settle();
    EXPECT_EQ(phoneTabShown(screen), kPairTab);
    // The user's refusal keeps its words; only a code out of date is told otherwise.
    EXPECT_EQ(blockTitle(), QStringLiteral("Pairing rejected"));
    EXPECT_EQ(block().lineLabel()->text(), QStringLiteral("The host declined the connection request."));
    // The reason is checked apart from the text, since the status is the same for every kind of
    // rejection and the wording is picked by this value.
    EXPECT_EQ(phone->pairRejection(), PairRejection::declined);
    EXPECT_TRUE(shown("mobile-try-again-button"));
    EXPECT_FALSE(shown("mobile-cancel-button"));
    EXPECT_FALSE(shown("pairErrorText"));

    click("mobile-try-again-button");
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    settle();
    EXPECT_TRUE(block().showsPicture());
    EXPECT_FALSE(shown("mobile-try-again-button"));
}

TEST_F(PhoneScreenTest, CancelInTheDialogDisconnectsAndClosesOnlyThatDialog)
{
    openScreen();
    // Another window standing open must not be closed by the dialog's end.
    QDialog other(window.get());
    other.setObjectName(QStringLiteral("otherDialog"));
    other.show();
    scanAndWaitForApproval();
    // A QPointer turns null when the dialog is deleted, which lets the wait below tell real
    // destruction from mere hiding and keeps the checks from touching a dead object.
    QPointer<WaitingApprovalDialog> dialog = find<WaitingApprovalDialog>("waitingApprovalDialog");
    // A click outside the dialog, as the window system delivers it, does nothing.
    QWidget *settingsButton = phoneTabDestination(screen, kSettingsTab);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      settingsButton->mapTo(window.get(), settingsButton->rect().center()));
    settle();
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(phoneTabShown(screen), kPairTab);
    // Tested through the QPointer first, because a dialog closed by the outside click would leave
    // it null.
    EXPECT_TRUE(dialog && dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("waitingApprovalCancel")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // Gives a late close of other windows the chance to happen before the second dialog is checked
    // for still being open.
    settle();
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(find<WaitingApprovalDialog>("waitingApprovalDialog"), nullptr);
    EXPECT_TRUE(block().showsPicture());
}

TEST_F(PhoneScreenTest, CancelOnTheBlockDisconnectsAndTheCameraReturns)
{
    openScreen();
    scanAndWaitForApproval();
    // The dialog is modal for the window; the block's Cancel is reached once it is gone.
    find<WaitingApprovalDialog>("waitingApprovalDialog")->hide();
    click("mobile-cancel-button");
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    settle();
    EXPECT_TRUE(block().showsPicture());
    EXPECT_FALSE(shown("mobile-cancel-button")) << "not connecting any more";
}

TEST_F(PhoneScreenTest, AnExpiredCodeShowsTheLineUntilAValidOneConnects)
{
    openScreen();
    PairingPayload expired = payload();
    // One second before the phone's own clock, not the system's: expiry is judged against the
    // injected time, so the code is out of date by exactly 1 s.
    expired.expiresAt = phoneTimers.now() - 1s;
    showCode(expired.toJson());
    ASSERT_TRUE(waitUntil([&] { return shown("pairErrorText"); }));
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(),
              QStringLiteral("QR code has expired. Ask the host to generate a new one."));
    // The code is turned down before any connection is made, and the picture stays so that the
    // next code can be scanned without a tap.
    EXPECT_EQ(connectAttempts(), 0);
    EXPECT_TRUE(block().showsPicture());

    // Moves the phone's clock between the two scans, as the other tests do before they show a
    // further frame.
    phoneTimers.advance(1s);
    showCode(payload().toJson());
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::waitingApproval; }));
    settle();
    // A code that is accepted clears the line left by the one before it. The count of 1 belongs to
    // the valid code alone.
    EXPECT_FALSE(shown("pairErrorText"));
    EXPECT_EQ(connectAttempts(), 1);
}

// Covers an approval that never comes. The timeout must bring the user back from another tab, and
// the code that is probably still in front of the camera must not start the same attempt over and
// over.
TEST_F(PhoneScreenTest, AnAttemptTheWatchdogEndsReturnsToThePairTabAndItsCodeWaitsToLeaveTheView)
{
    openScreen();
    scanAndWaitForApproval();
    // Held as one string so that every later frame carries identical text. The phone has to
    // recognise it as the code it has just tried.
    const std::string code = payload().toJson();
    openPhoneTab(screen, kSettingsTab);
    // Steps over the whole timeout at once. The host's timers are separate, so its side still has
    // the request pending when the phone gives up.
    phoneTimers.advance(MobileSession::pairingWatchdog);
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(waitUntil([&] { return phoneTabShown(screen) == kPairTab && shown("pairErrorText"); }));
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(),
              QStringLiteral("The host did not complete the pairing in time. Scan the code again."));
    // The camera is stopped during an attempt, so the frames below are fed only after it runs
    // again.
    ASSERT_TRUE(waitUntil([&] { return camera.state() == CameraState::live; }));

    // The code still in view starts nothing (the host's dialog would close and open again).
    for (int frame = 0; frame < 2; ++frame) {
        // A second passes before each frame, so the code is held back because it never left the
        // view and not because the frames follow each other too quickly.
        phoneTimers.advance(1s);
        showCode(code);
        waitForDecoding();
    }
    EXPECT_EQ(connectAttempts(), 1);
    EXPECT_TRUE(shown("pairErrorText"));

    // Once it has left the view it counts again.
    phoneTimers.advance(1s);
    showNothing();
    // The empty frame has to be handled before the code returns. Otherwise the phone would see the
    // code without a gap and go on ignoring it.
    waitForDecoding();
    phoneTimers.advance(1s);
    showCode(code);
    // 1 attempt from the first scan plus 1 from the code's return.
    ASSERT_TRUE(waitUntil([&] { return connectAttempts() == 2; }));
}

TEST_F(PhoneScreenTest, ACodeWhosePinTheHostDoesNotMatchSaysToScanAgain)
{
    openScreen();
    PairingPayload forged = payload();
    // The fingerprint is the one field changed. The address and the rest stay valid, so the phone
    // does reach the host and it is the comparison of the certificate that fails.
    forged.fingerprint = std::string(64, 'e');
    showCode(forged.toJson());
    ASSERT_TRUE(waitUntil([&] { return shown("pairErrorText"); }));
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(),
              QStringLiteral("The host's certificate has changed, so this phone did not connect. Scan the host's "
                             "pairing code again."));
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    // The host has nobody to approve: the phone ended the connection before it got as far as
    // asking for pairing.
    EXPECT_FALSE(pendingDevice(*host).has_value());
    ASSERT_TRUE(waitUntil([&] { return camera.state() == CameraState::live; }));
}

TEST_F(PhoneScreenTest, AHostThatGoesAwaySaysSoInTheRedBarAndTheDeckStays)
{
    openScreen();
    pairAndSync(*phone);
    // Taken while connected, to compare with the count after the loss. The deck must outlive the
    // connection that delivered it.
    const std::size_t profiles = phone->profiles().size();
    // Destroying the host ends the connection from the other side, without the phone asking for
    // it, which is what separates this message from a disconnect the user chose.
    host.reset();
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(), QStringLiteral("Connection to the host was lost"));
    EXPECT_TRUE(showsAsError(PhoneMessageBar::current(screen)));
    EXPECT_EQ(phone->profiles().size(), profiles);
}

TEST_F(PhoneScreenTest, ASettingTheFolderRefusesIsLoggedAndSaidInTheRedBar)
{
    openScreen();
    // A folder in the place of the INI file: the data folder cannot be written.
    const QString file = folders.folder.filePath(QStringLiteral("config/ui.ini"));
    // mkpath cannot make a folder where a file of that name stands, so the file goes first.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    // The failed write is reported three ways: by the return value, in the log and, through the
    // event loop, in the message bar.
    EXPECT_FALSE(settings.setLanguage(AppLanguage::japanese));
    EXPECT_TRUE(log.containsPrefix("[Settings] Could not save \"ui_language\" to "));
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    // The language holds for this run, so the bar speaks it.
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(), QStringLiteral("設定を保存できませんでした"));
    EXPECT_TRUE(showsAsError(PhoneMessageBar::current(screen)));
}

TEST_F(PhoneScreenTest, AWebAddressIsIgnored)
{
    openScreen();
    showCode("https://example.com/pair?code=1");
    // The checks below are all of things that did not happen, so the frame must have been handled
    // first.
    waitForDecoding();
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    // Text that is not a pairing code is passed over in silence, unlike an expired pairing code,
    // which gets a line.
    EXPECT_FALSE(shown("pairErrorText"));
    EXPECT_TRUE(block().showsPicture());
    EXPECT_FALSE(shown("mobile-cancel-button")) << "not connecting any more";
}

TEST_F(PhoneScreenTest, EveryAddressRefusingReturnsTheCameraWithTheLineThatSaysWhatToDo)
{
    // Listening without naming a port makes the system pick a free one. Once the probe is closed
    // nothing listens there, so a connection to it is refused at once instead of running into a
    // timeout.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    openScreen();
    PairingPayload refused = payload();
    // The refusing address replaces the whole list, so there is no good one left to fall back on.
    refused.urls = {"wss://127.0.0.1:" + std::to_string(closedPort)};
    showCode(refused.toJson());
    // The connecting state has to be seen first. Waiting straight for the button to be absent
    // would succeed before the attempt had even begun.
    ASSERT_TRUE(waitUntil([&] { return shown("mobile-cancel-button"); }));
    EXPECT_EQ(blockTitle(), QStringLiteral("Connecting…"));
    ASSERT_TRUE(waitUntil([&] { return !shown("mobile-cancel-button"); }));
    settle();
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    EXPECT_TRUE(block().showsPicture());
    // The line may come after the camera picture is back, so it gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return shown("pairErrorText"); }));
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(),
              QStringLiteral("Could not reach ") + QString::fromStdString(refused.hostName)
                  + QStringLiteral(". Check that it is running and on the same network as this phone. Scan its code "
                                   "again only if it moved to another address."));
}

TEST_F(PhoneScreenTest, TheRecentHostCardOffersReconnectToTheStoredHost)
{
    // Pairs and disconnects before the screen exists, so the card is built from what the phone has
    // stored and not from a live session.
    pairAndSync(*phone);
    runTask(phone->disconnect());
    openScreen();
    EXPECT_EQ(find<QLabel>("recentHostName")->text(), QString::fromStdString(host->hostIdentity().name));
    EXPECT_EQ(find<QLabel>("recentHostLine")->text(),
              QStringLiteral("Seen from this phone during the last trusted session."));
    click("mobile-reconnect-button");
    // Trusted now: the host accepts it without asking.
    ASSERT_TRUE(waitUntilSynced(*phone));
    ASSERT_TRUE(waitUntil([&] { return phoneTabShown(screen) == kControllerTab; }));
}

TEST_F(PhoneScreenTest, ReconnectWithoutAStoredTokenSaysToScanAgain)
{
    // Writes the host's id, name and address directly, without a pairing, so the card has
    // something to offer while no key for this host exists.
    runTask(storage->saveHostConnection("host-009", "Old desk", "ws://127.0.0.1:9"));
    openScreen();
    ASSERT_EQ(find<QLabel>("recentHostName")->text(), QStringLiteral("Old desk"));
    click("mobile-reconnect-button");
    settle();
    EXPECT_EQ(phone->status(), ConnectionStatus::disconnected);
    // The missing key is noticed before the network is touched, so the failure does not depend on
    // whether anything answers at the address.
    EXPECT_EQ(connectAttempts(), 0);
    ASSERT_TRUE(waitUntil([&] { return shown("pairErrorText"); }));
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(),
              QStringLiteral("This phone has no pairing key for Old desk. Scan its code again."));
}

TEST_F(PhoneScreenTest, ALockedKeyringIsToldOnThePairTab)
{
    runTask(storage->saveHostConnection("host-009", "Old desk", "ws://127.0.0.1:9"));
    // Set before the storage is opened again, so the new storage meets the locked keyring from its
    // start.
    folders.credentials->unavailable = true;
    // The phone holds a plain pointer to the storage and must go before the storage is replaced.
    // The new phone is then handed to the scope, so the screen opened below uses it.
    phone.reset();
    storage = folders.openStorage();
    phone = startPhone(phoneTimers, storage.get());
    scope.setMobile(phone.get());
    openScreen();
    const QString told = find<QLabel>("recentHostLine")->text();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Reconnect cannot work: the keyring is locked or missing")))
        << told.toStdString();
    click("mobile-reconnect-button");
    ASSERT_TRUE(waitUntil([&] { return shown("pairErrorText"); }));
    // The tap repeats the very text the card already shows, so both places give the same reason.
    // It is compared with the text read earlier rather than with a second copy of it.
    EXPECT_EQ(find<QLabel>("pairErrorText")->text(), told);
    EXPECT_EQ(connectAttempts(), 0);
}

// Drives the ending by revocation: the host names the reason, and the bar must repeat that reason
// instead of the general words for a lost connection.
TEST_F(PhoneScreenTest, EachEndingTheHostNamesHasItsOwnWords)
{
    openScreen();
    pairAndSync(*phone);
    runTask(host->revokeDevice(deviceId(*phone)));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(), QStringLiteral("This phone was revoked on the host"));
    EXPECT_TRUE(showsAsError(PhoneMessageBar::current(screen)));
}

TEST_F(PhoneScreenTest, AnOfflineDeckSaysSoAndATapIsAnsweredWithNotConnected)
{
    pairAndSync(*phone);
    runTask(phone->disconnect());
    openScreen();
    openPhoneTab(screen, kControllerTab);
    settle();
    ASSERT_TRUE(shown("mobile-offline-strip"));
    EXPECT_EQ(find<QLabel>("mobile-offline-text")->text(), QStringLiteral("Not connected"));
    EXPECT_TRUE(shown("mobile-offline-reconnect-button"));
    // The action is sent through the session rather than by tapping a tile. The id comes from the
    // host's profile, so it is a valid one and being offline is the only reason for the refusal.
    phone->executeAction(host->profiles().front().actions.front().id);
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(), QStringLiteral("Not connected"));
    click("mobile-offline-reconnect-button");
    ASSERT_TRUE(waitUntilSynced(*phone));
    // The strip goes after the sync and through the event loop, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !shown("mobile-offline-strip"); }));
}

TEST_F(PhoneScreenTest, ANeverPairedPhonesDeckShowsTheWayToThePairTab)
{
    // No pairing comes before this, which is the difference from the offline deck: with no host
    // known there is nothing to reconnect to, so the hint takes the place of the strip.
    openScreen();
    openPhoneTab(screen, kControllerTab);
    settle();
    ASSERT_TRUE(shown("mobile-pair-hint"));
    EXPECT_EQ(find<QLabel>("mobile-pair-hint-text")->text(), QStringLiteral("Pair a host to see its deck"));
    EXPECT_FALSE(shown("mobile-offline-strip"));
    click("mobile-open-pair-tab-button");
    EXPECT_EQ(phoneTabShown(screen), kPairTab);
}

TEST_F(PhoneScreenTest, AHostConnectionThatCannotBeStoredIsToldOnce)
{
    openScreen();
    // A folder in the place of the phone's INI file: the host connection cannot be written. The
    // phone goes before the storage it writes to.
    phone.reset();
    storage.reset();
    const QString file = folders.settingsFile();
    // Makes the parent folder first, since the storage is opened at this path before the path
    // itself is blocked.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    storage = std::make_unique<MobileStorage>(file, folders.dataFolder(), folders.credentials);
    // Opened while the path is still free. The folder takes the file's place only afterwards, so
    // opening succeeds and it is the later writes that fail.
    runTask(storage->open());
    ASSERT_TRUE(QDir().mkpath(file));
    phone = startPhone(phoneTimers, storage.get());
    scope.setMobile(phone.get());
    settle();
    runTask(phone->connectToHost(payload()));
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_TRUE(
        PhoneMessageBar::current(screen)->text().startsWith(QStringLiteral("Could not store the host connection")));
    // Clears the first message, so that a bar found after the second connection could only be a
    // new one.
    PhoneMessageBar::removeCurrent(screen);
    runTask(phone->disconnect());
    // The same write fails a second time in the same run of the phone, and this time nothing may
    // be shown.
    runTask(phone->connectToHost(payload()));
    settle();
    EXPECT_EQ(PhoneMessageBar::current(screen), nullptr) << "told once a run";
    runTask(phone->disconnect());
}

// The countdown runs on the phone's clock. Resuming must cancel it and not just pause it, and the
// states on the way to the background differ in whether they start it.
TEST_F(PhoneScreenTest, KeepAliveKeepsTheSessionForItsMinutesInTheBackground)
{
    pairAndSync(*phone);
    openScreen();
    lifecycle.emitState(AppLifecycleState::paused);
    EXPECT_TRUE(log.contains("[Mobile] App paused — will disconnect in 5 min"));
    phoneTimers.advance(4min);
    lifecycle.emitState(AppLifecycleState::resumed);
    EXPECT_TRUE(log.contains("[Mobile] App resumed — cancelled background disconnect"));
    // 4 + 2 = 6 minutes since the pause, more than the 5 allowed. A countdown that had survived
    // the resume would have expired by now.
    phoneTimers.advance(2min);
    EXPECT_FALSE(log.containsPrefix("[Mobile] Background keep-alive expired"));
    EXPECT_EQ(phone->status(), ConnectionStatus::connected);

    // Inactive (a call, the app switcher) starts no countdown; hidden does.
    lifecycle.emitState(AppLifecycleState::inactive);
    // The full 5 minutes pass while inactive and the session stays. The countdown then starts from
    // the hidden state and needs 5 minutes of its own.
    phoneTimers.advance(5min);
    EXPECT_FALSE(log.containsPrefix("[Mobile] Background keep-alive expired"));
    lifecycle.emitState(AppLifecycleState::hidden);
    phoneTimers.advance(5min);
    EXPECT_TRUE(log.contains("[Mobile] Background keep-alive expired (5 min) — disconnecting"));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));

    // Resuming after the expiry logs nothing more.
    const auto lines = log.lines().size();
    lifecycle.emitState(AppLifecycleState::resumed);
    EXPECT_EQ(log.lines().size(), lines);
}

TEST_F(PhoneScreenTest, KeepAliveOfZeroDisconnectsAtOnce)
{
    pairAndSync(*phone);
    // Zero is a case of its own: no timer of zero length is started and no "will disconnect in"
    // line is logged, the session simply ends.
    settings.setBackgroundKeepAliveMinutes(0);
    settle();
    openScreen();
    // Other timers may be running already, so the count is compared with this starting value and
    // not with zero.
    const int timers = phoneTimers.activeTimerCount();
    lifecycle.emitState(AppLifecycleState::paused);
    EXPECT_EQ(phoneTimers.activeTimerCount(), timers) << "no countdown";
    EXPECT_FALSE(log.containsPrefix("[Mobile] App paused"));
    ASSERT_TRUE(waitUntil([&] { return phone->status() == ConnectionStatus::disconnected; }));
}

TEST_F(PhoneScreenTest, EachNewTimerCompletionIsAnnouncedOnce)
{
    // Starts from a real profile and a real action of the host and changes only what makes it a
    // timer, so the other fields stay valid.
    Profile withTimer = host->profiles().front();
    ActionDefinition timer = withTimer.actions.front();
    timer.id = "act-timer";
    timer.label = "Tea";
    timer.kind = ActionKind::timer;
    timer.payload = Json{{"duration", 2}};
    withTimer.actions.push_back(timer);
    runTask(host->updateProfile(withTimer));
    pairAndSync(*phone);
    // The phone must have the profile with the added action before it can run it. The number of
    // actions is enough to tell, because exactly one was added.
    ASSERT_TRUE(waitUntil([&] { return phone->activeProfile()->actions.size() == withTimer.actions.size(); }));
    openScreen();

    phone->executeAction("act-timer");
    ASSERT_TRUE(waitUntil([&] { return !timerRuntimes(*phone).empty(); }));
    // The host's clock runs the timer: 3 s is past its duration of 2. The phone's clock stands
    // still meanwhile, so the message's own time on screen has not begun to run out.
    hostTimers.advance(3s);
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(), QStringLiteral("Timer finished: Tea"));
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"alert", "click"}));
    EXPECT_EQ(haptics.calls, std::vector<std::string>{"heavy"});
    EXPECT_EQ(PhoneMessageBar::current(screen)->font().weight(), QFont::ExtraBold);

    // A notification without a new completion announces nothing.
    phone->switchProfile(phone->activeProfile()->id);
    settle();
    EXPECT_EQ(sounds.calls.size(), 2u);
    // The message stays for 3000 ms: at 2999 it is still there, and the single millisecond more
    // takes it away.
    phoneTimers.advance(2999ms);
    settle();
    EXPECT_NE(PhoneMessageBar::current(screen), nullptr);
    phoneTimers.advance(1ms);
    settle();
    EXPECT_EQ(PhoneMessageBar::current(screen), nullptr);

    // The same timer again: a second announcement with the same label.
    hostTimers.advance(3s);
    phone->executeAction("act-timer");
    // The host's clock may move only once the second run is known to have started, otherwise the 3
    // s would pass before there was a timer to finish.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &[key, runtime] : timerRuntimes(*phone))
            if (runtime.value("runtimeIsRunning", false))
                return true;
        return false;
    }));
    hostTimers.advance(3s);
    // The count of completions is what makes the second one new, since its key and label are the
    // same as before.
    ASSERT_TRUE(waitUntil([&] { return timerCompletionCount(*phone) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return PhoneMessageBar::current(screen) != nullptr; }));
    EXPECT_EQ(PhoneMessageBar::current(screen)->text(), QStringLiteral("Timer finished: Tea"));
    // Two sounds for each announcement, so 2 × 2 = 4.
    EXPECT_EQ(sounds.calls.size(), 4u);
}

TEST_F(PhoneScreenTest, ShakesAndLiftsSendTheirActionsWithTheirVibrations)
{
    pairAndSync(*phone);
    openScreen();
    // A reading with the force along z alone is taken as the lift. It counts straight after the
    // start, while a shake does not yet.
    motion.inject({0, 0, 19});
    EXPECT_EQ(haptics.calls, std::vector<std::string>{"vibrate 50 128"});
    ASSERT_TRUE(waitUntil([&] { return lastExecution(*phone).has_value(); }));
    // The host answers that it does not know the action. That answer is enough: it proves the
    // gesture was sent and came back, whatever the deck holds.
    EXPECT_FALSE(lastExecution(*phone)->success);
    EXPECT_EQ(lastExecution(*phone)->label, "Unknown action");

    // Within a second of the start a shake counts for nothing; after it, once per second.
    motion.inject({30, 10, 0});
    EXPECT_EQ(haptics.calls.size(), 1u);
    // 1100 ms takes the clock past the first second. The two shakes that follow share one moment,
    // so the second falls within the pause after the first and adds no vibration.
    phoneTimers.advance(1100ms);
    motion.inject({30, 10, 0});
    motion.inject({30, 10, 0});
    EXPECT_EQ(haptics.calls, (std::vector<std::string>{"vibrate 50 128", "pattern 0,10,40,10"}));

    // A double knock does nothing.
    phoneTimers.advance(500ms);
    motion.inject({0, 0, -13});
    phoneTimers.advance(200ms);
    motion.inject({0, 0, -13});
    EXPECT_EQ(haptics.calls.size(), 2u);
}

// The readings are injected all the same, so the silence has to come from the missing sensor and
// not from a lack of input.
TEST_F(PhoneScreenTest, WithoutASensorGesturesStayInert)
{
    motion.available = false;
    openScreen();
    // Two seconds rule out the quiet first second as the reason. The reading below joins the
    // values that gave a shake and a lift in the test above.
    phoneTimers.advance(2s);
    motion.inject({30, 10, 19});
    EXPECT_TRUE(haptics.calls.empty());
    // deleteLater acts only when the event loop runs, which settle provides. The pointer is
    // cleared because the object behind it is gone by then.
    screen->deleteLater();
    settle();
    screen = nullptr;
    // The screen has to take its listener off the motion source when it goes, as the source lives
    // on in the fixture.
    EXPECT_FALSE(motion.hasListeners());
}

// Counts the paint events a widget receives, by watching it from an event filter. The widget is
// its parent, so the counter needs no owner and must not be read after the widget is gone.
// Counting starts with its construction, so it is made after the setting-up paints are over.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;
    // The maximum over the paints, not their sum: many small repaints of an edge stay small here,
    // while a single full repaint shows.
    int largestArea = 0; // of one paint's region, in pixels

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The cast below is valid for paint events alone. Returning false here and at the end lets
        // each event go on to the widget, which paints as usual.
        if (event->type() != QEvent::Paint)
            return false;
        ++paints;
        int area = 0;
        // The rectangles of a QRegion do not overlap, so their areas add up exactly: 10 × 4 and 5
        // × 2 give 50. The bounding rectangle would count the space between two distant corners as
        // well.
        for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
            area += rect.width() * rect.height();
        largestArea = std::max(largestArea, area);
        return false;
    }
};

// The deck's panel and the navigation bar are opaque enough that the backdrop's motion behind
// them does not show: its frames repaint only the slivers of their rounded corners and none of
// the tiles on the panel, and the window stays within a few colour levels of a picture drawn
// afresh (the panel is 92 % opaque), while the margins follow the motion.
TEST_F(PhoneScreenTest, TheBackdropsFramesLeaveTheDeckAndTheBarUnpainted)
{
    pairAndSync(*phone);
    openScreen();
    click("mobile-nav-controller");
    auto *panel = find<DeckPanel>("mobile-deck-panel");
    ASSERT_TRUE(panel && panel->isVisible());
    const QList<QWidget *> tiles = panel->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^deck-tile-")));
    // With no tiles the loop over their paint counts would pass without checking anything. The
    // same goes for a backdrop that stands still, which is asserted further down.
    ASSERT_FALSE(tiles.isEmpty());
    // A window that is not exposed gets no paints and has nothing on screen to grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *backdrop = screen->findChild<RichBackdrop *>();
    ASSERT_NE(backdrop, nullptr);
    auto *bar = find<MobileDeckNavigation>("mobileDeckNavigation");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(RichBackdropParts::isAnimating(*backdrop));
    settle();
    {
        const QRegion uncovered = RichBackdropParts::uncoveredRegion(*backdrop);
        EXPECT_FALSE(uncovered.contains(panel->mapTo(backdrop, panel->rect().center())));
        EXPECT_FALSE(uncovered.contains(bar->mapTo(backdrop, bar->rect().center())));
        // Two pixels to the left of the panel at half its height, clear of the rounded corners:
        // the backdrop must still count as uncovered there. The two centres above must not.
        EXPECT_TRUE(uncovered.contains(panel->mapTo(backdrop, QPoint(-2, panel->height() / 2))));
    }
    // Installed after settle, so the paints that built the tab are not counted.
    const PaintCounter *panelPaints = new PaintCounter(panel), *barPaints = new PaintCounter(bar);
    std::vector<const PaintCounter *> tilePaints;
    for (QWidget *tile : tiles)
        tilePaints.push_back(new PaintCounter(tile));

    // Reads the pixels that are on the screen, put together from the partial repaints. A grab of
    // the widget would draw everything again and hide a part that had been left out.
    const auto shown = [&] { return window->screen()->grabWindow(window->winId()).toImage(); };
    const QImage before = shown();
    const std::uint64_t frames = RichBackdropParts::paintedFrames(*backdrop);
    // Runs enough steps for 20 rounds of wholeAreaEvery frames, so the less frequent repaints of
    // the whole area are included too.
    for (int i = 0; i < 20 * RichBackdrop::wholeAreaEvery; ++i) {
        // One interval at a time, each followed by its paint. Advancing in one go would let Qt
        // merge the updates into a few paints.
        phoneTimers.advance(RichBackdropParts::frameInterval);
        QCoreApplication::processEvents(); // the frame's paint
    }
    // Guards the zero counts below: they mean something only if the backdrop did paint in the
    // meantime.
    EXPECT_GE(RichBackdropParts::paintedFrames(*backdrop) - frames, std::uint64_t(20));
    for (const PaintCounter *tile : tilePaints)
        EXPECT_EQ(tile->paints, 0) << tile->parent()->objectName().toStdString();
    // The panel only along its edges and corners; the bar also in its transparent margins.
    const auto area = [](const QWidget *widget) { return widget->width() * widget->height(); };
    // A twentieth of the panel: a panel of 400 × 600 pixels may have at most 12000 repainted at
    // once, which leaves room for edges and corners but not for a tile area.
    EXPECT_LE(panelPaints->largestArea, area(panel) / 20);
    // The widget's area less the opaque bar inside it. The widget is 20 pixels taller than the
    // bar, so at a width of 400 this is 400 × 20 = 8000 plus the two side margins along the bar's
    // height.
    const int barMargins =
        area(bar) - (bar->width() - 2 * MobileDeckNavigationParts::marginSide) * MobileDeckNavigationParts::barHeight;
    EXPECT_LE(barPaints->largestArea, barMargins + area(bar) / 20);

    const QImage after = shown();
    // Draws the whole window anew for comparison, in the same pixel format, since a difference
    // between formats would say nothing about the picture.
    const QImage fresh = window->grab().toImage().convertToFormat(after.format());
    ASSERT_EQ(after.size(), fresh.size());
    // A few levels are allowed because the panel lets a little of the backdrop through and is not
    // repainted as that moves.
    EXPECT_LE(largestDifference(after, fresh), 3);
    // The margin beside the panel shows the motion.
    const QRect margin(0, panel->mapTo(window.get(), QPoint(0, 0)).y(), 8, panel->height());
    EXPECT_GT(largestDifference(before.copy(margin), after.copy(margin)), 0);
}

// The kept pictures in view on a tab: the texts that lie straight on the backdrop.
std::vector<KeptPictureEffect *> keptPictures(QWidget &tab)
{
    std::vector<KeptPictureEffect *> pictures;
    for (QWidget *widget : tab.findChildren<QWidget *>())
        if (auto *picture = qobject_cast<KeptPictureEffect *>(widget->graphicsEffect());
            picture && widget->isVisible() && !widget->visibleRegion().isEmpty())
            pictures.push_back(picture);
    return pictures;
}

// One number for all the pictures, so a single comparison before and after shows whether any of
// them was made again.
int renders(const std::vector<KeptPictureEffect *> &pictures)
{
    int sum = 0;
    for (const KeptPictureEffect *picture : pictures)
        sum += KeptPictureEffectParts::renders(*picture);
    return sum;
}

// The Pair and Settings tabs' cards cover the backdrop up to their corners' arcs, so its frames
// draw no text and no camera block on them, not even near their corners (a row reaching into a
// corner gets a sliver it draws nothing on); the headings and titles on the backdrop are blits of
// kept pictures. The window stays within a few colour levels of a picture drawn afresh.
TEST_F(PhoneScreenTest, TheBackdropsFramesRepaintNothingOnThePairOrSettingsCards)
{
    // With no camera the block shows a fixed text, so a repaint of it can be put down to the
    // backdrop.
    camera.startsAs = CameraState::noCamera;
    pairAndSync(*phone);
    openScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    RichBackdrop *backdrop = screen->findChild<RichBackdrop *>();
    for (const char *tabName : {"mobile-nav-settings", "mobile-nav-pair"}) {
        SCOPED_TRACE(tabName);
        click(tabName);
        QWidget *tab = phoneShownTabView(screen);
        ASSERT_TRUE(RichBackdropParts::isAnimating(*backdrop));
        // The first frames after a change of tab make the kept pictures and paint the cards. They
        // are let through before the counters are installed and the pictures counted.
        advanceWholeFrames(phoneTimers, *backdrop, 2); // the tab's first pictures are made
        std::vector<std::pair<QWidget *, const PaintCounter *>> onCards;
        for (CardFrame *card : tab->findChildren<CardFrame *>())
            if (card->isVisible() && card->visibleRegion().boundingRect().height() > 40)
                for (QWidget *child : card->findChildren<QWidget *>())
                    if (child->isVisible())
                        onCards.emplace_back(child, new PaintCounter(child));
        // Keeps the loop below from passing on an almost empty list, should the cards be missing
        // or out of view. The minimum of two pictures does the same for the render count.
        ASSERT_GE(onCards.size(), 10u);
        const std::vector<KeptPictureEffect *> pictures = keptPictures(*tab);
        ASSERT_GE(pictures.size(), 2u);
        const int made = renders(pictures);

        const std::uint64_t frames = RichBackdropParts::paintedFrames(*backdrop);
        advanceWholeFrames(phoneTimers, *backdrop, 6);
        EXPECT_GE(RichBackdropParts::paintedFrames(*backdrop) - frames, std::uint64_t(6));
        for (const auto &[child, paints] : onCards) {
            // Labels and the camera block have something to draw and may get no repaint at all.
            // Other children, such as rows reaching into a corner, may get a sliver of up to 40
            // pixels.
            const bool draws = qobject_cast<QLabel *>(child) || qobject_cast<CameraBlock *>(child);
            EXPECT_LE(paints->largestArea, draws ? 0 : 40)
                << child->metaObject()->className() << " " << child->objectName().toStdString();
        }
        // The headings were drawn from the pictures already made: six frames of the backdrop have
        // added no render.
        EXPECT_EQ(renders(pictures), made);
        EXPECT_LE(differenceFromDrawnAfresh(*window, pictures), 3);
    }
}

// A heading's new text shows at once: its picture is made again.
TEST_F(PhoneScreenTest, TheSettingsHeadingsShowANewLanguageAtOnce)
{
    pairAndSync(*phone);
    openScreen();
    click("mobile-nav-settings");
    RichBackdrop *backdrop = screen->findChild<RichBackdrop *>();
    // Makes the first pictures, so that the renders counted after the change of language are new
    // ones.
    advanceWholeFrames(phoneTimers, *backdrop, 2);
    const std::vector<KeptPictureEffect *> pictures = keptPictures(*phoneShownTabView(screen));
    ASSERT_GE(pictures.size(), 2u);
    // Kept for each picture and not as a sum, since every heading has to be made again. In a sum,
    // two renders of one could hide a stale other.
    std::vector<int> made;
    for (const KeptPictureEffect *picture : pictures)
        made.push_back(KeptPictureEffectParts::renders(*picture));

    settings.setLanguage(AppLanguage::japanese);
    settle();
    // One frame is all the headings get: a picture that waited for some later refresh would still
    // show the old text.
    advanceWholeFrames(phoneTimers, *backdrop, 1);
    EXPECT_EQ(find<QLabel>("settingsProfilesHeading")->text(), QStringLiteral("プロファイル"));
    EXPECT_EQ(find<QLabel>("settingsAppHeading")->text(), QStringLiteral("アプリ"));
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_GT(KeptPictureEffectParts::renders(*pictures[i]), made[i])
            << static_cast<QWidget *>(pictures[i]->parent())->objectName().toStdString();
    EXPECT_LE(differenceFromDrawnAfresh(*window, pictures), 3);
}

TEST_F(PhoneScreenTest, TheNavigationBarSelectsTabsAndFullScreenDropsIt)
{
    openScreen();
    auto *navigation = find<MobileDeckNavigation>("mobileDeckNavigation");
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(phoneTabDestination(screen, 0)->text(), QStringLiteral("Pair"));
    EXPECT_EQ(phoneTabDestination(screen, 1)->text(), QStringLiteral("Controller"));
    EXPECT_EQ(phoneTabDestination(screen, 2)->text(), QStringLiteral("Settings"));
    // The widget is 20 pixels taller than the bar it draws, for the transparent margins.
    EXPECT_EQ(navigation->height(), MobileDeckNavigationParts::barHeight + 20);
    // The screen opens on tab 0, so starting at 2 makes every click a real change. Ending at 0
    // leaves the Pair tab shown, which the camera check after the loop relies on.
    for (int index : {2, 1, 0}) {
        QTest::mouseClick(phoneTabDestination(screen, index), Qt::LeftButton);
        settle();
        EXPECT_EQ(phoneTabShown(screen), index);
        EXPECT_TRUE(phoneTabDestination(screen, index)->isChecked());
    }
    // The camera runs only on the Pair tab.
    EXPECT_EQ(camera.state(), CameraState::live);
    click("mobile-nav-settings");
    EXPECT_EQ(camera.state(), CameraState::stopped);

    settings.setMobileControllerFullscreen(true);
    settle();
    // The setting alone does not hide the bar: the Settings tab is shown, and the bar goes only
    // when the Controller tab is.
    EXPECT_TRUE(navigation->isVisible());
    click("mobile-nav-controller");
    EXPECT_FALSE(navigation->isVisible());
    // QRect::bottom() is top + height - 1, so on a screen 800 high a view that reaches the lower
    // edge ends at 799.
    EXPECT_EQ(phoneShownTabView(screen)->geometry().bottom(), screen->height() - 1);
    // Switched off while the Controller tab is still shown, so the bar has to return without a
    // change of tab.
    settings.setMobileControllerFullscreen(false);
    settle();
    EXPECT_TRUE(navigation->isVisible());

    settings.setLanguage(AppLanguage::japanese);
    settle();
    EXPECT_EQ(phoneTabDestination(screen, 1)->text(), QStringLiteral("コントローラー"));
}

TEST_F(PhoneScreenTest, ACameraThatFailsOrIsMissingTellsWhy)
{
    camera.startsAs = CameraState::failed;
    openScreen();
    EXPECT_EQ(blockTitle(), QStringLiteral("Camera unavailable"));
    EXPECT_EQ(block().lineLabel()->text(), QStringLiteral("Device busy"));
    // The states are set by hand from here on, to show that the block follows the source while it
    // is on screen and recovers from a failure without being opened again.
    camera.setState(CameraState::starting);
    settle();
    EXPECT_EQ(blockTitle(), QStringLiteral("Starting camera…"));
    EXPECT_TRUE(block().spinner()->isVisible());
    camera.setState(CameraState::live);
    settle();
    EXPECT_TRUE(block().showsPicture());
}

TEST_F(PhoneScreenTest, TheQtCameraOnAMachineWithoutOneSaysNoCamera)
{
    // The result depends on the machine, so with a real camera the test is skipped rather than
    // failed.
    if (QtCameraFrameSourceParts::hasVideoInput())
        GTEST_SKIP() << "this machine has a camera";
    QtCameraFrameSource qtCamera;
    // Set before the screen is opened, so the screen is built with the real source in place of the
    // fixture's.
    services.camera = &qtCamera;
    openScreen();
    EXPECT_EQ(qtCamera.state(), CameraState::noCamera);
    EXPECT_EQ(blockTitle(), QStringLiteral("No camera found"));
    EXPECT_EQ(block().lineLabel()->text(), QStringLiteral("This device cannot scan a pairing code."));
    EXPECT_EQ(block().iconLabel()->text(), QStringLiteral("no_photography"));
    click("mobile-nav-settings");
    // Leaving the tab stops the source even though it never ran, so "no camera" is not a state it
    // stays stuck in.
    EXPECT_EQ(qtCamera.state(), CameraState::stopped);
    // The camera source is local to this test and is destroyed when the body ends, before the
    // fixture is taken down. The window goes first, so the screen in it does not outlive the
    // source it uses.
    window.reset();
}

} // namespace
} // namespace bruneld::test
