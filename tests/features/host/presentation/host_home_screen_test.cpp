/*
 * Drives the host's home screen through mouse clicks, window resizes and pairing requests, and
 * checks what the user sees against the host's own state. The pairing tests start hosting, open
 * the screen, connect a phone and send its request with the current token, then wait for the
 * approval card before they click and read the reply the phone got. Time is moved by hand through
 * the timers, so disarm times, message bar lifetimes and save retries pass without real waiting,
 * while waitUntil covers what arrives in its own time. Checks that something did not happen come
 * after events are settled, since before that they would prove nothing.
 */
#include "app/rich_backdrop.h"
#include "features/host/presentation/deck/desktop_fullscreen_view.h"
#include "features/host/presentation/pairing/pairing_tab.h"
#include "features/host/presentation/settings/settings_tab.h"
#include "features/host/presentation/window/ask_yes_no.h"
#include "features/host/presentation/window/message_bar.h"
#include "shared/identity/device_check_code.h"
#include "state/host/workspace_saver.h"

#include "features/host/presentation/deck/fullscreen_parts.h"
#include "features/host/presentation/host_screen_fixture.h"
#include "support/home_tabs.h"

#include <QImage>
#include <QLabel>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// A second host state for table rows that need one from the start.
struct FreshHost final : HostStateTest
{
    using HostStateTest::host;
    using HostStateTest::store;
    using HostStateTest::timers;
    // The test base class leaves this pure virtual, so an empty body is what lets the fixture be
    // made as a plain local object. Made this way it is not run by gtest, which therefore calls
    // neither SetUp nor TearDown on it.
    void TestBody() override {}
};

Device storedTrusted(const std::string &id)
{
    // Offline with a fixed time in the past, as a device known from storage that has not connected
    // in this run.
    return Device{.id = id,
                  .name = "Stored " + id,
                  .presence = DevicePresence::offline,
                  .trustLevel = TrustLevel::trusted,
                  .lastSeenAt = fromEpochMs(1'699'999'000'000)};
}

// The isolate the card puts around a phone's text.
QString isolated(const std::string &text)
{
    // First-strong isolate before, pop isolate after: right-to-left letters in the text then
    // cannot reorder the label's own words. "mob-1" comes out as 7 characters, 5 of its own and
    // the 2 marks.
    return QChar(0x2068) + QString::fromStdString(text) + QChar(0x2069);
}

TEST_F(HostScreenTest, TheDialogShowsTheNameOnOneLineAsWrittenWithTheIdAndAddressApart)
{
    startHosting();
    openScreen();
    auto phone = connectPhone();
    // Each field tries to pass for something else. The id carries Hebrew letters and an address of
    // its own, and the name opens with a right-to-left override and holds a line break.
    phone->pair(token(), "mob-אב · 198.18.55.2:50945",
                "\u202E"
                "enohp eciffo\nApproved by admin");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    // The override and the line break are both dropped with nothing put in their place, which is
    // why "eciffo" and "Approved" run together. The letters keep the order they were sent in.
    EXPECT_EQ(approvalName(), QStringLiteral("enohp eciffoApproved by admin"));
    QLabel *id = approvalLabel("approvalDeviceId");
    QLabel *address = approvalLabel("approvalDeviceAddress");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(id->text(), QStringLiteral("ID ") + isolated("mob-אב · 198.18.55.2:50945"));
    const std::string real = pendingDeviceAddress(*host);
    ASSERT_TRUE(real.starts_with("127.0.0.1:")) << real;
    EXPECT_EQ(address->text(), QStringLiteral("From ") + isolated(real));
    for (QLabel *line : {id, address}) {
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->layoutDirection(), Qt::LeftToRight);
        // Plain text keeps Qt from reading markup in what the phone sent; a label left to detect
        // the format could render it as rich text.
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
    }
    EXPECT_LT(id->geometry().bottom(), address->geometry().top()) << "two lines, the address on its own";
    EXPECT_FALSE(approvalLabel("approvalNotes")->isVisibleTo(approvalCard())) << "an ordinary request over TLS";
}

TEST_F(HostScreenTest, OnePendingRequestOpensOneDialogThatApproveClosesForGood)
{
    startHosting();
    openScreen();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    EXPECT_EQ(approvalName(), QStringLiteral("Pixel"));
    // Refreshes while it is open (a renewed pairing code, a setting) open no second one.
    timers.advance(1860s);
    settings.setBackgroundKeepAliveMinutes(7);
    settleEvents();
    EXPECT_EQ(approvalCardCount(), 1);

    // A scrim click leaves it open.
    QTest::mouseClick(approvalCard(), Qt::LeftButton, {}, QPoint(4, 4));
    settleEvents();
    ASSERT_EQ(approvalCardCount(), 1);

    // Holding the saves stretches the moment between the click and the finished approval. In it
    // the card is already gone while the host still lists the device as pending, which is just
    // when a refresh could wrongly open the card again.
    store.holdSaves();
    // No arming step is needed here, as the 1860 s advanced above are far past the disarm time.
    QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(approvalCardCount(), 0);
    EXPECT_TRUE(pendingDevice(*host)) << "the approval waits on the held saves";
    // A value other than the 7 set before, so the setting really changes and the screen has cause
    // to refresh.
    settings.setBackgroundKeepAliveMinutes(8);
    settleEvents();
    EXPECT_EQ(approvalCardCount(), 0) << "an answered request asks no second time";
    store.releaseSaves();
    ASSERT_TRUE(phone->waitFor(SignalingType::pairAccepted));
    ASSERT_TRUE(waitUntil([&] { return !pendingDevice(*host); }));
    settleEvents();
    EXPECT_EQ(approvalCardCount(), 0);
}

TEST_F(HostScreenTest, RejectAnswersThePhone)
{
    startHosting();
    openScreen();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalButton("rejectDevice") != nullptr; }));
    // A request must have been on the card for the disarm time before its buttons take a click, so
    // the card is armed first.
    armApproval();
    QTest::mouseClick(approvalButton("rejectDevice"), Qt::LeftButton);
    ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
    settleEvents();
    EXPECT_EQ(approvalCardCount(), 0);
    // A rejected phone leaves no device entry behind.
    EXPECT_FALSE(device("mob-1"));
}

TEST_F(HostScreenTest, AWithdrawnRequestClosesExactlyTheApprovalCard)
{
    startHosting();
    openScreen();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    // Something the user opened above it, with what they typed there.
    ModalCard *above =
        askYesNo(screen, {.title = "Above", .text = "t", .cancel = "Cancel", .confirm = "OK"}, [](bool) {});
    // A QPointer turns null if the card is deleted, so the check below can tell a closed card from
    // a live one without touching freed memory.
    QPointer<ModalCard> kept = above;

    phone.reset(); // the phone leaves: the host drops its request
    // The host is waited for first, then the card, because the card follows the host's state.
    ASSERT_TRUE(waitUntil([&] { return !pendingDevice(*host); }));
    ASSERT_TRUE(waitUntil([&] { return approvalCard() == nullptr; }));
    settleEvents();
    ASSERT_FALSE(kept.isNull());
    EXPECT_FALSE(kept->isFinished());
    EXPECT_TRUE(kept->isVisible());
}

TEST_F(HostScreenTest, ASecondRequestRenamesTheDialogAndAClickForTheOldNameApprovesNothing)
{
    startHosting();
    openScreen();
    auto first = connectPhone();
    first->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    armApproval();
    auto second = connectPhone();
    {
        // The screen has not refreshed yet when the user clicks.
        const QSignalBlocker noRefresh(&scope);
        second->pair(token(), "mob-2", "Tablet");
        // The first half guards the second, as there may be no pending device to read an id from.
        // The newer request takes the place of the older one.
        ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host) && pendingDevice(*host)->id == "mob-2"; }));
        ASSERT_EQ(approvalName(), QStringLiteral("Pixel"));
        QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
        // Gives an answer to either phone time to arrive, so that finding no pairAccepted below
        // means none was sent.
        settleWith(*second, *first);
    }
    EXPECT_EQ(approvalName(), QStringLiteral("Tablet"));
    EXPECT_EQ(approvalCardCount(), 1);
    EXPECT_FALSE(second->first(SignalingType::pairAccepted));
    EXPECT_FALSE(first->first(SignalingType::pairAccepted));
    EXPECT_EQ(pendingDevice(*host)->id, "mob-2");

    // Once the newcomer has been on the card long enough, a click answers it.
    timers.advance(ApprovalTracker::disarmTime);
    // Lets the card act on the elapsed time before the click reaches its button.
    settleEvents();
    QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
    ASSERT_TRUE(second->waitFor(SignalingType::pairAccepted));
    EXPECT_FALSE(first->first(SignalingType::pairAccepted));
}

TEST_F(HostScreenTest, ARequestSwappedUnderTheCardIsRedrawnAndTakesNoClickForASecond)
{
    startHosting();
    openScreen();
    auto first = connectPhone();
    first->pair(token(), "mob-1734412345678", "Tovar iPhone");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    QLabel *address = approvalLabel("approvalDeviceAddress");
    // Copied now because the same label is later rewritten for the newcomer.
    const QString firstAddress = address->text();
    EXPECT_EQ(firstAddress, QStringLiteral("From ") + isolated(pendingDeviceAddress(*host)));
    EXPECT_EQ(approvalLabel("approvalDeviceCheck")->text(),
              QStringLiteral("Check that the phone shows ")
                  + QString::fromStdString(deviceCheckCode("mob-1734412345678")));
    // Arms the card for the first phone, so the disabled buttons further down show that the swap
    // starts the wait afresh and does not inherit this one.
    armApproval();

    // Another phone copies the id and the name: the first is told no, the card shows the newcomer.
    auto second = connectPhone();
    second->pair(token(), "mob-1734412345678", "Tovar iPhone");
    ASSERT_TRUE(first->waitFor(SignalingType::pairRejected));
    // The address is the one text to wait on: id and name are identical for both phones, and the
    // check code is derived from the id.
    ASSERT_TRUE(waitUntil([&] { return address->text() != firstAddress; }));
    EXPECT_EQ(address->text(), QStringLiteral("From ") + isolated(pendingDeviceAddress(*host)));
    EXPECT_EQ(approvalLabel("approvalDeviceId")->text(), QStringLiteral("ID ") + isolated("mob-1734412345678"));
    EXPECT_EQ(approvalName(), QStringLiteral("Tovar iPhone"));
    EXPECT_FALSE(approvalButton("approveDevice")->isEnabled());
    EXPECT_FALSE(approvalButton("rejectDevice")->isEnabled());

    // A click within the disarm time does nothing.
    QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
    // With the 1 ms advanced later this makes exactly one second. Approve is tried at 0 ms and
    // Reject at 999 ms, so both ends of the wait are covered.
    timers.advance(999ms);
    QTest::mouseClick(approvalButton("rejectDevice"), Qt::LeftButton);
    settleWith(*second);
    EXPECT_EQ(approvalCardCount(), 1);
    EXPECT_TRUE(pendingDevice(*host));
    EXPECT_FALSE(second->first(SignalingType::pairAccepted));
    EXPECT_FALSE(second->first(SignalingType::pairRejected));

    // After it, Approve trusts the request shown.
    timers.advance(1ms);
    // The buttons are enabled once events have run, so this comes before the check and the click.
    settleEvents();
    ASSERT_TRUE(approvalButton("approveDevice")->isEnabled());
    QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
    ASSERT_TRUE(second->waitFor(SignalingType::pairAccepted));
    EXPECT_FALSE(first->first(SignalingType::pairAccepted));
    EXPECT_EQ(device("mob-1734412345678")->trustLevel, TrustLevel::trusted);
}

TEST_F(HostScreenTest, TheDialogOpensOverFullWindowMode)
{
    startHosting();
    // Set before the screen opens, so the screen starts in full window mode and does not switch
    // into it.
    settings.setDesktopFullscreen(true);
    openScreen();
    ASSERT_NE(screen->findChild<DesktopFullscreenView *>(), nullptr);
    EXPECT_TRUE(screen->findChild<DesktopFullscreenView *>()->isVisible());
    EXPECT_FALSE(screen->findChild<RichBackdrop *>()->isVisible());
    EXPECT_EQ(hostTabView(screen), nullptr);
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalCard() != nullptr; }));
    EXPECT_TRUE(approvalCard()->isVisible());

    armApproval();
    QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
    ASSERT_TRUE(phone->waitFor(SignalingType::pairAccepted));
    QTest::mouseClick(fullscreenExitOf(screen->findChild<DesktopFullscreenView *>()), Qt::LeftButton);
    settleEvents();
    EXPECT_FALSE(settings.desktopFullscreen());
    // The two modes are left differently: the fullscreen view is gone altogether, whereas the
    // backdrop existed all along and was only hidden.
    EXPECT_EQ(screen->findChild<DesktopFullscreenView *>(), nullptr);
    EXPECT_TRUE(screen->findChild<RichBackdrop *>()->isVisible());
    EXPECT_NE(hostTabView(screen), nullptr);
}

TEST_F(HostScreenTest, MovesToProfilesOnceWhenADeviceIsFirstTrusted)
{
    struct Row
    {
        const char *name;
        std::vector<Device> stored;
        int tabAfterFirstFrame;
    };
    // One stored trusted device is enough to move to Profiles in the first frame; with none the
    // window stays on Pairing.
    const std::vector<Row> rows{{"a trusted device at start", {storedTrusted("old")}, HostHomeScreen::profilesTab},
                                {"no device", {}, HostHomeScreen::pairingTab}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FreshHost fresh; // a host of its own for each row
        fresh.store.storedDevices = row.stored;
        // The stored devices are loaded before the scope gets the host, so the screen knows them
        // from its first look.
        runTask(fresh.host->initPersistence(fresh.store));
        AppStateScope ownScope(&settings);
        ownScope.setHost(fresh.host.get());
        ownScope.setTimers(fresh.timers);
        HostHomeScreen own(ownScope, {.fileDialogs = &dialogs, .urls = &urls});
        // Read before any events run. The move to Profiles comes with the events settled next, not
        // from the constructor.
        EXPECT_EQ(hostTabShown(&own), HostHomeScreen::pairingTab) << "the window opens on Pairing";
        settleEvents();
        EXPECT_EQ(hostTabShown(&own), row.tabAfterFirstFrame);
    }

    // First trust moves once; back on Pairing a second approval moves no more.
    startHosting();
    openScreen();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalButton("approveDevice") != nullptr; }));
    EXPECT_EQ(hostTabShown(screen), HostHomeScreen::pairingTab);
    armApproval();
    QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return hostTabShown(screen) == HostHomeScreen::profilesTab; }));
    EXPECT_EQ(hostTabView(screen)->objectName(), QStringLiteral("profilesTab"));

    // Going back by hand sets up the second half: the next approval adds a second trusted device,
    // which must not pull the user away again.
    clickTab(HostHomeScreen::pairingTab);
    EXPECT_NE(qobject_cast<PairingTab *>(hostTabView(screen)), nullptr);
    auto other = connectPhone();
    other->pair(token(), "mob-2", "Tablet");
    ASSERT_TRUE(waitUntil([&] { return approvalName() == QStringLiteral("Tablet"); }));
    armApproval();
    QTest::mouseClick(approvalButton("approveDevice"), Qt::LeftButton);
    ASSERT_TRUE(other->waitFor(SignalingType::pairAccepted));
    settleEvents();
    EXPECT_EQ(hostTabShown(screen), HostHomeScreen::pairingTab);
}

// The button's own pixels, over nothing.
QImage drawnButton(QWidget &button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without the fill, pixels the button leaves alone
    // would differ at random and the comparisons would mean nothing.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so a button inside the window and a
    // parentless one can give equal images.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether the Pairing tab's button draws its icon: it shows what a button with the icon (and
// the same label, state and size) shows, and not what one without it shows.
void expectPairingButtonIcon(QAbstractButton *shown, bool icon)
{
    // Builds a fresh button that differs from the shown one in nothing but the icon. The icon name
    // must match the Pairing tab's, and the shown button must be a HostTabButton, since the cast
    // is used unchecked.
    const auto twin = [&](bool withIcon) {
        HostTabButton button("qr_code_2", nullptr);
        button.setText(shown->text());
        button.setSelected(qobject_cast<HostTabButton *>(shown)->isSelected());
        button.setShowsIcon(withIcon);
        button.resize(shown->size());
        return drawnButton(button);
    };
    const QImage drawn = drawnButton(*shown);
    EXPECT_EQ(drawn, twin(icon));
    // Guards the check above: were the icon to draw nothing, both twins would look alike and
    // equality alone would pass.
    EXPECT_NE(drawn, twin(!icon));
}

TEST_F(HostScreenTest, FrameSizes)
{
    struct Row
    {
        QSize window;
        int margin;
        bool icons;
    };
    // Width takes effect in two steps: at 979 the margin drops from 18 to 12 and the icons stay,
    // at 759 the icons go too. The last row keeps the full width, so a height of 619 alone brings
    // both changes.
    const std::vector<Row> rows{
        {{1100, 820}, 18, true}, {{979, 820}, 12, true}, {{759, 820}, 12, false}, {{1100, 619}, 12, false}};
    startHosting();
    openScreen();
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.window.width()) + "x" + std::to_string(row.window.height()));
        window->resize(row.window);
        settleEvents();
        EXPECT_EQ(namedChild<HostTabBar>(screen, QStringLiteral("hostTabBar"))->geometry().left(), row.margin);
        expectPairingButtonIcon(hostTabButton(screen, 0), row.icons);
        // QRect's right() is left plus width minus one, hence the extra 1. At 1100 wide with a
        // margin of 18 the last pixel column is 1081.
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("hostTabContent"))->geometry().right(),
                  row.window.width() - row.margin - 1);
    }
}

TEST_F(HostScreenTest, TabsAreMadeWhenShownAndDeletedWhenLeft)
{
    startHosting();
    openScreen();
    QPointer<QWidget> pairing = hostTabView(screen);
    clickTab(HostHomeScreen::settingsTab);
    settleEvents();
    EXPECT_TRUE(pairing.isNull());
    EXPECT_NE(qobject_cast<SettingsTab *>(hostTabView(screen)), nullptr);
    EXPECT_EQ(namedChild<HostTabBar>(screen, QStringLiteral("hostTabBar"))->current(), HostHomeScreen::settingsTab);

    // A fast horizontal drag over the Settings content turns to the neighbouring tab.
    QWidget *content = hostTabView(screen);
    const QPoint start(content->width() / 2 - 100, 40);
    QTest::mousePress(content, Qt::LeftButton, {}, start);
    // The last argument is a delay in milliseconds before the event. The whole drag covers 200
    // pixels in about 120 ms, and to the right, which leads from Settings back to Profiles.
    QTest::mouseMove(content, start + QPoint(60, 0), 40);
    QTest::mouseMove(content, start + QPoint(120, 0), 40);
    QTest::mouseRelease(content, Qt::LeftButton, {}, start + QPoint(200, 0), 40);
    settleEvents();
    EXPECT_EQ(hostTabShown(screen), HostHomeScreen::profilesTab);
    clickTab(HostHomeScreen::pairingTab);
    // A slow one does not.
    content = hostTabView(screen);
    QTest::mousePress(content, Qt::LeftButton, {}, start);
    // 100 pixels in about 800 ms. It goes left because Pairing is the first tab: its neighbour
    // lies in that direction, so only the speed can be what stops the turn.
    QTest::mouseMove(content, start - QPoint(60, 0), 400);
    QTest::mouseRelease(content, Qt::LeftButton, {}, start - QPoint(100, 0), 400);
    settleEvents();
    EXPECT_EQ(hostTabShown(screen), HostHomeScreen::pairingTab);
}

TEST_F(HostScreenTest, AFailedSaveShowsARedBarInPlainWordsUntilTheChangesAreSaved)
{
    startHosting();
    openScreen();
    store.failSavesWith = "disk I/O error (SQLite code 10)";
    // The failure is also thrown to the caller. Uncaught it would end the test before the bar is
    // looked at.
    try {
        runTask(host->setActiveProfile("prof-002"));
    } catch (const std::exception &) {
        // the save's failure reaches the caller too
    }
    ASSERT_TRUE(waitUntil([&] { return MessageBar::current(screen) != nullptr; }));
    MessageBar *bar = MessageBar::current(screen);
    // The store's own error text, with its SQLite code, is not shown to the user.
    EXPECT_EQ(bar->text(), QStringLiteral("Could not save your changes: the data file could not be written. They are "
                                          "kept and saved as soon as it can."));
    EXPECT_EQ(bar->kind(), MessageBar::Kind::failure);
    // Long enough for a passing message to go away: the Profiles folder test below advances the
    // same time and sees its bar close.
    timers.advance(4100ms);
    settleEvents();
    // Compares the pointers, so a bar that closed and was replaced by an equal one would fail
    // here.
    EXPECT_EQ(MessageBar::current(screen), bar) << "it stays while the changes are not saved";

    // The store can be written again: the next timed pass saves and the bar goes.
    store.failSavesWith.clear();
    // The store must be writable before this step, as it is the timed retry that saves the kept
    // changes without any new action by the user.
    timers.advance(WorkspaceSaver::retryInterval);
    EXPECT_TRUE(waitUntil([&] { return MessageBar::current(screen) == nullptr; }));
    EXPECT_EQ(host->lastSaveError(), "");
}

// A FIFO in the Profiles folder is said once in a red bar; a later reload that finds it again
// says nothing more.
TEST_F(HostScreenTest, AFileLeftOutOfTheProfilesFolderIsSaidOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A FIFO has a .json name like any profile but is no regular file. A plain open for reading
    // would wait until some writer came along.
    ASSERT_EQ(::mkfifo(folder.filePath(QStringLiteral("pipe.json")).toLocal8Bit().constData(), 0600), 0);
    openScreen();
    EXPECT_EQ(runTask(host->startProfileFolderSync(folder.path())), 0);
    ASSERT_TRUE(waitUntil([&] { return MessageBar::current(screen) != nullptr; }));
    MessageBar *bar = MessageBar::current(screen);
    EXPECT_EQ(bar->text(), QStringLiteral("Left out of the Profiles folder: not a regular file: pipe.json"));
    EXPECT_EQ(bar->kind(), MessageBar::Kind::failure);
    timers.advance(4100ms);
    ASSERT_TRUE(waitUntil([&] { return MessageBar::current(screen) == nullptr; }));

    // A valid profile next to the FIFO forces a reload that meets the FIFO a second time.
    QFile file(folder.filePath(QStringLiteral("deck.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"id":"from-folder","actions":[]})");
    // Closing flushes the text to disk, so the sync finds the whole profile when it reads the
    // file.
    file.close();
    ASSERT_TRUE(waitUntil([&] {
        // Each poll moves the timers on, as the folder is not picked up while their time stands
        // still. Waiting for the new profile proves that the reload took place, without which the
        // missing bar below would say nothing.
        timers.advance(300ms);
        return host->profiles().back().id == "from-folder";
    }));
    settleEvents();
    EXPECT_EQ(MessageBar::current(screen), nullptr);
}

} // namespace
} // namespace bruneld::test
