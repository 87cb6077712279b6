/*
 * Drives the host's settings tab through the host screen and checks both what the tab shows and
 * what the host, the settings and the device store hold afterwards. The usual path is to fill the
 * store, start hosting, open the screen, switch to the settings tab, then act with simulated
 * clicks, keys or wheel turns. Widgets are found by object name, so those names are part of what
 * the tests depend on. A change in the host reaches the rows at a later refresh, which is why
 * checks on shown text come after settling events or waiting. File choices and opened addresses
 * are read back from what the fixture recorded.
 */
#include "features/host/presentation/settings/settings_tab.h"

#include "features/common/view_models/author_address.h"

#include "features/host/presentation/settings/device_row.h"
#include "features/host/presentation/settings/settings_parts.h"
#include "features/host/view_models/settings_view_model.h"
#include "shared/identity/device_check_code.h"

#include "features/host/presentation/host_screen_fixture.h"
#include "features/host/presentation/open_cards.h"
#include "support/home_tabs.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh instance, so the roster, the temporary folder and the recorded dialogs do
// not carry over from one test to the next.
class SettingsTabTest : public HostScreenTest
{
protected:
    // A trusted phone seen 10 minutes ago, one waiting for approval and a revoked one.
    void storeRoster()
    {
        // Ages are counted back from the fixture's own clock, so the "10 min ago" expected in the
        // roster test follows from the 10min subtracted here.
        const TimePoint now = timers.now();
        // The assignment replaces the whole list, so a test that wants a further device has to
        // append it afterwards. Exactly one of the three is trusted, which the trusted devices
        // count of 1 rests on. The waiting one has a network label and no last seen time, and its
        // detail line is built from that label.
        store.storedDevices = {
            Device{.id = "mob-1",
                   .name = "Pixel",
                   .presence = DevicePresence::offline,
                   .trustLevel = TrustLevel::trusted,
                   .lastSeenAt = now - 10min},
            Device{.id = "mob-2",
                   .name = "Tablet",
                   .presence = DevicePresence::waitingApproval,
                   .trustLevel = TrustLevel::pending,
                   .networkLabel = "192.168.0.9"},
            Device{.id = "mob-3",
                   .name = "Old phone",
                   .presence = DevicePresence::offline,
                   .trustLevel = TrustLevel::revoked,
                   .lastSeenAt = now - 5h},
        };
    }

    // The steps are ordered: the devices must be stored before hosting starts, and the tab can
    // only be clicked once the screen is open. Only the stored devices are overwritten, so a test
    // may change the stored profiles before calling this. Tests with devices of their own repeat
    // the steps instead, as this would replace their list.
    SettingsTab &openSettings()
    {
        storeRoster();
        startHosting();
        openScreen();
        clickTab(HostHomeScreen::settingsTab);
        settleEvents();
        auto *tab = qobject_cast<SettingsTab *>(hostTabView(screen));
        EXPECT_NE(tab, nullptr);
        return *tab;
    }

    // Searches the tab view open at the moment of the call, at any depth, so it finds settings
    // widgets only while that tab is selected. A name that is not there gives null, which the
    // author card test relies on.
    template <typename T>
    T *find(const QString &name) const
    {
        return hostTabView(screen)->findChild<T *>(name);
    }
    // The label must exist below the parent, since its text is read straight away.
    QString text(QWidget *parent, const char *name) const
    {
        return parent->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    // The value label has the same object name in every tile looked up here, so the tile is found
    // first and the label only inside it.
    QString factValue(const char *name) const
    {
        return find<FactTile>(QString::fromLatin1(name))->findChild<QLabel *>(QStringLiteral("factValue"))->text();
    }
    // As the user would: scrolled into view first.
    void click(QAbstractButton *button)
    {
        // A click is delivered at the widget's position, so a button below the fold has to be
        // scrolled in first. On a view without this scroll area the button is clicked where it is,
        // and for a button outside the area the scroll call has no effect.
        if (auto *scroll = find<QScrollArea>(QStringLiteral("settingsScroll")))
            scroll->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The roster's row of that phone, and its parts, by object name.
    static DeviceRow *deviceRow(SettingsTab &tab, const std::string &deviceId)
    {
        // Null when the roster has no row for that id. The removal test waits for exactly that.
        return tab.findChild<DeviceRow *>(QStringLiteral("device-row-") + QString::fromStdString(deviceId));
    }
    // Part names end in the device id, so the row's part is matched by the start of its name:
    // "device-profile-" finds "device-profile-mob-1". The prefix goes into the pattern unescaped
    // and must therefore hold no characters special to regular expressions.
    template <typename T>
    static T *rowPart(DeviceRow *row, const char *prefix)
    {
        // A null row gives an empty list, so a missing row shows up as a failed count below and
        // not as a crash in the search.
        const QList<T *> found =
            row ? row->findChildren<T *>(QRegularExpression(QStringLiteral("^") + QLatin1String(prefix)))
                : QList<T *>();
        // Exactly one match is required, because a second part with the same prefix would make the
        // choice of the first one arbitrary.
        EXPECT_EQ(found.size(), 1) << prefix;
        return found.isEmpty() ? nullptr : found.front();
    }
    static QComboBox *profileChoice(DeviceRow *row) { return rowPart<QComboBox>(row, "device-profile-"); }
    static QPushButton *revokeButton(DeviceRow *row) { return rowPart<QPushButton>(row, "device-revoke-"); }
    static QPushButton *importButton(DeviceRow *row) { return rowPart<QPushButton>(row, "device-import-"); }
    static QPushButton *useHostDefaultButton(DeviceRow *row)
    {
        return rowPart<QPushButton>(row, "device-host-default-");
    }
    // The type matches every widget, so no other widget in the row may have a name starting with
    // this prefix.
    static QWidget *controls(DeviceRow *row) { return rowPart<QWidget>(row, "device-controls"); }

    // Serves as the chosen receive folder and holds the JSON files to import. It is deleted
    // together with the fixture.
    QTemporaryDir files;
};

// Checks one row per trust level, then changes the profile from the host side and from the
// dropdown, and compares widget pointers to show that refreshes update a row in place.
TEST_F(SettingsTabTest, TheRosterShowsEachDeviceAndKeepsItsRowAcrossRefreshes)
{
    SettingsTab &tab = openSettings();
    DeviceRow *trusted = deviceRow(tab, "mob-1");
    DeviceRow *pending = deviceRow(tab, "mob-2");
    DeviceRow *revoked = deviceRow(tab, "mob-3");
    ASSERT_TRUE(trusted && pending && revoked);
    EXPECT_EQ(text(trusted, "device-detail"), QStringLiteral("Offline - 10 min ago"));
    EXPECT_EQ(text(trusted, "device-status"), QStringLiteral("Offline"));
    EXPECT_TRUE(revokeButton(trusted)->isVisible());
    EXPECT_EQ(revokeButton(trusted)->toolTip(), QStringLiteral("Revoke trust"));
    EXPECT_TRUE(controls(trusted)->isVisible());
    EXPECT_EQ(text(trusted, "device-json-chip"), QStringLiteral("JSON: Host default"));
    // There is nothing to go back to while the device uses the host's profiles. The import test
    // sees this button appear once a bundle is assigned.
    EXPECT_FALSE(useHostDefaultButton(trusted)->isVisible());

    EXPECT_EQ(text(pending, "device-detail"), QStringLiteral("192.168.0.9 - Pair request received"));
    EXPECT_EQ(text(pending, "device-status"), QStringLiteral("Pending"));
    EXPECT_FALSE(revokeButton(pending)->isVisible());
    EXPECT_FALSE(controls(pending)->isVisible());
    EXPECT_EQ(text(revoked, "device-status"), QStringLiteral("Revoked"));
    EXPECT_FALSE(revokeButton(revoked)->isVisible());
    EXPECT_FALSE(controls(revoked)->isVisible());

    EXPECT_EQ(factValue("fact-trustedDevices"), QStringLiteral("1")) << "the pending and the revoked one are no trust";
    EXPECT_EQ(factValue("fact-activeProfile"), QStringLiteral("デスクツール"));
    EXPECT_EQ(factValue("fact-transport"), QStringLiteral("WebRTC relay ready"));
    EXPECT_EQ(find<StatusBadge>("statusBadge")->text(), QStringLiteral("Live"));
    // This changes the host's active profile without touching the tab, so the tile can only follow
    // through a refresh.
    runTask(host->setActiveProfile("prof-002"));
    EXPECT_TRUE(waitUntil([&] { return factValue("fact-activeProfile") == QStringLiteral("システムツール"); }));

    // The dropdown is the same widget after refreshes and sends the choice.
    auto *choice = find<QComboBox>("device-profile-mob-1");
    ASSERT_EQ(choice, profileChoice(trusted));
    EXPECT_TRUE(choice->isEnabled());
    EXPECT_EQ(choice->count(), int(host->profiles().size()));
    EXPECT_EQ(choice->currentData().toString(), QStringLiteral("prof-001"));
    choice->setFocus();
    // Down moves the choice from prof-001 to the next entry, prof-002. The box shows that by
    // itself, so the wait on the device record is what proves the choice reached the host.
    QTest::keyClick(choice, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return device("mob-1")->assignedProfileId == "prof-002"; }));
    EXPECT_TRUE(waitUntil([&] { return choice->currentData().toString() == QStringLiteral("prof-002"); }));
    // The same pointers as at the start: a rebuilt row would lose the focus and any choice being
    // made in it.
    EXPECT_EQ(deviceRow(tab, "mob-1"), trusted);
    EXPECT_EQ(find<QComboBox>("device-profile-mob-1"), choice);
}

TEST_F(SettingsTabTest, ATrustedDeviceWithoutProfilesHasADisabledDropdown)
{
    // Cleared before the tab is opened, because hosting starts in there.
    store.storedProfiles.clear();
    SettingsTab &tab = openSettings();
    // A profile set of its own that holds no profile: the device sees none.
    runTask(host->assignProfileBundleToDevice("mob-1", ProfileBundle{}, "empty.json"));
    settleEvents();
    QComboBox *choice = profileChoice(deviceRow(tab, "mob-1"));
    EXPECT_EQ(choice->count(), 0);
    EXPECT_FALSE(choice->isEnabled());
    EXPECT_EQ(text(deviceRow(tab, "mob-1"), "device-json-chip"), QStringLiteral("JSON: empty.json"));
}

// The button pointers are taken once and used after the switch, so the test also needs the
// language buttons to survive it with only their texts changed.
TEST_F(SettingsTabTest, ALanguageSwitchChangesEveryTextAtTheNextRefresh)
{
    openSettings();
    auto *japanese = find<QPushButton>("language-japanese");
    auto *english = find<QPushButton>("language-english");
    EXPECT_TRUE(english->isChecked());
    click(english); // the selected segment: nothing
    EXPECT_EQ(settings.language(), AppLanguage::english);
    click(japanese);
    // The setting changes within the click, while the texts are read only after events have
    // settled.
    EXPECT_EQ(settings.language(), AppLanguage::japanese);
    settleEvents();
    EXPECT_TRUE(japanese->isChecked());
    EXPECT_FALSE(english->isChecked());
    EXPECT_EQ(english->text(), QStringLiteral("英語"));
    EXPECT_EQ(japanese->text(), QStringLiteral("日本語"));
    EXPECT_EQ(hostTabButton(screen, 0)->text(), QStringLiteral("ペアリング"));
    EXPECT_EQ(hostTabButton(screen, 1)->text(), QStringLiteral("プロファイル"));
    EXPECT_EQ(hostTabButton(screen, 2)->text(), QStringLiteral("設定"));
    clickTab(HostHomeScreen::pairingTab);
    EXPECT_EQ(hostTabView(screen)->findChild<QLabel *>("sectionTitle")->text(),
              QStringLiteral("スマートフォンをペアリング"));
}

TEST_F(SettingsTabTest, TheReceiveFolderIsStoredFirstThenGivenToTheHost)
{
    openSettings();
    auto *useDefault = find<QPushButton>("useDefaultReceiveFolder");
    auto *title = find<QLabel>("receiveFolderTitle");
    EXPECT_EQ(title->text(), QStringLiteral("Default Quillet folder"));
    EXPECT_FALSE(useDefault->isEnabled());
    // Kept to show that a cancelled dialog leaves the host alone, and as the value the host must
    // still have when the setting changes.
    const std::string hostBefore = mediaReceiveDirectoryPath(*host);

    click(find<QPushButton>("chooseReceiveFolder"));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests.front().kind, QStringLiteral("folder"));
    EXPECT_EQ(dialogs.requests.front().title, QStringLiteral("Select receive folder"));
    dialogs.answer(std::nullopt); // cancelled
    EXPECT_EQ(settings.hostMediaReceiveDirectory(), "");
    EXPECT_EQ(mediaReceiveDirectoryPath(*host), hostBefore);

    // Records the host's folder at the moment the settings announce a change. Were the host told
    // first, the list would hold the new folder instead of the old one, and a second announcement
    // would add a second entry. The connection stays for the rest of the test, so the list is
    // compared before the reset to the default adds to it.
    std::vector<std::string> hostAtSettingsChange;
    QObject::connect(&settings, &UiSettingsState::changed,
                     [&] { hostAtSettingsChange.push_back(mediaReceiveDirectoryPath(*host)); });
    const std::string folder = files.path().toStdString();
    click(find<QPushButton>("chooseReceiveFolder"));
    dialogs.answer(QString::fromStdString(folder));
    EXPECT_EQ(settings.hostMediaReceiveDirectory(), folder);
    EXPECT_EQ(mediaReceiveDirectoryPath(*host), folder);
    EXPECT_EQ(hostAtSettingsChange, std::vector<std::string>{hostBefore}) << "the setting is written first";
    settleEvents();
    EXPECT_EQ(title->text().toStdString(), folder);
    EXPECT_TRUE(useDefault->isEnabled());

    // Returning to the default goes the same way as choosing a folder: both the setting and the
    // host's path are cleared, and the button is disabled again at the refresh.
    click(useDefault);
    EXPECT_EQ(settings.hostMediaReceiveDirectory(), "");
    EXPECT_EQ(mediaReceiveDirectoryPath(*host), "");
    settleEvents();
    EXPECT_FALSE(useDefault->isEnabled());
}

TEST_F(SettingsTabTest, ImportGivesTheDeviceTheBundleAndABadFileChangesNothing)
{
    SettingsTab &tab = openSettings();
    // Returns the full path for use as a dialog answer. The file is closed when the lambda ends,
    // so its content is on disk before the import reads it.
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const QString work = write("work.json", R"({"profiles":[{"id":"w1","name":"Work","actions":[]}]})");
    DeviceRow *row = deviceRow(tab, "mob-1");
    click(importButton(row));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests.front().kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs.requests.front().title, QStringLiteral("Import JSON for Pixel"));
    EXPECT_EQ(dialogs.requests.front().filters, QStringList{"*.json"});
    dialogs.answer(work);
    ASSERT_TRUE(waitUntil([&] { return device("mob-1")->profileBundleLabel == "work.json"; }));
    EXPECT_TRUE(waitUntil([&] { return text(row, "device-json-chip") == QStringLiteral("JSON: work.json"); }));
    EXPECT_TRUE(useHostDefaultButton(row)->isVisible());
    EXPECT_EQ(profileChoice(row)->count(), 1);
    // A copy of the whole record, so the failed imports below are compared in every field that
    // device equality covers, not only in the label.
    const Device imported = *device("mob-1");

    // Three ways to be wrong: valid JSON that is a list and not an object, text that is not JSON,
    // and an object whose profiles entry is a number.
    for (const QByteArray &bad : {QByteArray("[1, 2]"), QByteArray("not json"), QByteArray(R"({"profiles":7})")}) {
        SCOPED_TRACE(bad.toStdString());
        click(importButton(row));
        dialogs.answer(write("bad.json", bad));
        // There is no change to wait for here, so events are settled and the record is then
        // compared.
        settleEvents();
        EXPECT_EQ(*device("mob-1"), imported);
    }
    click(importButton(row));
    dialogs.answer(std::nullopt);
    settleEvents();
    EXPECT_EQ(*device("mob-1"), imported);

    // Dropping the bundle empties the device's own JSON, and the chip names the host default
    // again.
    click(useHostDefaultButton(row));
    ASSERT_TRUE(waitUntil([&] { return device("mob-1")->profileBundleJson.empty(); }));
    EXPECT_TRUE(waitUntil([&] { return text(row, "device-json-chip") == QStringLiteral("JSON: Host default"); }));
}

TEST_F(SettingsTabTest, RevokeAsksFirst)
{
    SettingsTab &tab = openSettings();
    DeviceRow *row = deviceRow(tab, "mob-1");
    // Looks up the last open card anew at each call, so no pointer to an answered card is kept.
    // Null means no question is open.
    const auto yesNo = [&] {
        const auto cards = openCards(window.get());
        return cards.isEmpty() ? nullptr : cards.back();
    };
    click(revokeButton(row));
    ASSERT_NE(yesNo(), nullptr);
    EXPECT_EQ(yesNo()->findChild<QLabel *>("yesNoTitle")->text(), QStringLiteral("Revoke device?"));
    EXPECT_EQ(yesNo()->findChild<QLabel *>("yesNoText")->text(),
              QStringLiteral("Pixel (") + deviceIdentityText("mob-1")
                  + QStringLiteral(") will be disconnected and must re-pair to connect again."));
    // Cancelling must leave the trust as it was, so the question is asked a second time before it
    // is confirmed.
    click(yesNo()->findChild<QPushButton *>("yesNoCancel"));
    settleEvents();
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted);

    EXPECT_EQ(factValue("fact-trustedDevices"), QStringLiteral("1"));
    click(revokeButton(row));
    click(yesNo()->findChild<QPushButton *>("yesNoConfirm"));
    ASSERT_TRUE(waitUntil([&] { return device("mob-1")->trustLevel == TrustLevel::revoked; }));
    // The only trusted phone revoked: none is trusted any longer.
    EXPECT_TRUE(waitUntil([&] { return factValue("fact-trustedDevices") == QStringLiteral("0"); }));
    // The row follows at the refresh after the host's notification.
    EXPECT_TRUE(waitUntil([&] { return text(row, "device-status") == QStringLiteral("Revoked"); }));
    EXPECT_FALSE(controls(row)->isVisible());
    EXPECT_FALSE(revokeButton(row)->isVisible());
}

// Goes through the question twice, once cancelled in English and once confirmed in Japanese, so
// both the wording and the named device are checked in each language.
TEST_F(SettingsTabTest, ADeviceThatNeverPairedHereCanBeRemovedAfterAQuestionNamingIt)
{
    storeRoster();
    // Appended after storeRoster, which replaces the list, and before hosting starts. Like mob-2
    // it is pending, but it is not given the waitingApproval presence, and that sets the removable
    // row apart from one asking to pair.
    store.storedDevices.push_back(Device{.id = "mob-4", .name = "Imported", .trustLevel = TrustLevel::pending});
    startHosting();
    openScreen();
    clickTab(HostHomeScreen::settingsTab);
    settleEvents();
    auto &tab = *qobject_cast<SettingsTab *>(hostTabView(screen));
    // Searches by full name and gives null when the row or the button is missing, so it can be
    // called before it is known that the button exists.
    const auto removeButton = [&](const std::string &id) -> QPushButton * {
        DeviceRow *row = deviceRow(tab, id);
        return row ? row->findChild<QPushButton *>(QStringLiteral("device-remove-") + QString::fromStdString(id))
                   : nullptr;
    };
    ASSERT_NE(removeButton("mob-4"), nullptr);
    EXPECT_TRUE(removeButton("mob-4")->isVisible());
    EXPECT_EQ(removeButton("mob-4")->text(), QStringLiteral("Remove"));
    // A trusted or revoked phone is revoked, not forgotten; one asking now is answered first.
    for (const char *id : {"mob-1", "mob-2", "mob-3"})
        EXPECT_FALSE(removeButton(id)->isVisible()) << id;

    const auto yesNo = [&] {
        const auto cards = openCards(window.get());
        return cards.isEmpty() ? nullptr : cards.back();
    };
    click(removeButton("mob-4"));
    ASSERT_NE(yesNo(), nullptr);
    EXPECT_EQ(yesNo()->findChild<QLabel *>("yesNoTitle")->text(), QStringLiteral("Remove device?"));
    EXPECT_TRUE(yesNo()
                    ->findChild<QLabel *>("yesNoText")
                    ->text()
                    .startsWith(QStringLiteral("Imported (") + deviceIdentityText("mob-4") + QStringLiteral(")")));
    click(yesNo()->findChild<QPushButton *>("yesNoCancel"));
    settleEvents();
    EXPECT_TRUE(device("mob-4"));

    click(find<QPushButton>("language-japanese"));
    // The row takes its new language at a refresh, so the button's text is awaited before the
    // question is opened again.
    ASSERT_TRUE(waitUntil([&] { return removeButton("mob-4")->text() == QStringLiteral("削除"); }));
    click(removeButton("mob-4"));
    ASSERT_NE(yesNo(), nullptr);
    EXPECT_EQ(yesNo()->findChild<QLabel *>("yesNoTitle")->text(), QStringLiteral("デバイスを削除しますか？"));
    EXPECT_TRUE(yesNo()->findChild<QLabel *>("yesNoText")->text().contains(deviceIdentityText("mob-4")));
    click(yesNo()->findChild<QPushButton *>("yesNoConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !device("mob-4"); }));
    // One deletion in all: the cancelled question earlier did not reach the store.
    EXPECT_EQ(store.deletedDevices, std::vector<std::string>{"mob-4"});
    EXPECT_TRUE(waitUntil([&] { return deviceRow(tab, "mob-4") == nullptr; }));
}

TEST_F(SettingsTabTest, TwoPhonesOfOneNameAreToldApartInTheRosterAndTheRevokeQuestion)
{
    const TimePoint now = timers.now();
    // Both ids begin with mob-17344 and end with 45678, and differ only in the three digits
    // between, 123 against 999. An identity shortened to either end of the id would look the same
    // for both phones.
    store.storedDevices = {
        Device{.id = "mob-1734412345678",
               .name = "Pixel 8",
               .presence = DevicePresence::offline,
               .trustLevel = TrustLevel::trusted,
               .lastSeenAt = now - 1h},
        Device{.id = "mob-1734499945678",
               .name = "Pixel 8",
               .presence = DevicePresence::offline,
               .trustLevel = TrustLevel::trusted,
               .lastSeenAt = now - 2h},
    };
    startHosting();
    openScreen();
    clickTab(HostHomeScreen::settingsTab);
    settleEvents();
    auto &tab = *qobject_cast<SettingsTab *>(hostTabView(screen));
    DeviceRow *first = deviceRow(tab, "mob-1734412345678");
    DeviceRow *second = deviceRow(tab, "mob-1734499945678");
    ASSERT_TRUE(first && second);
    const QString firstIdentity = text(first, "device-identity");
    const QString secondIdentity = text(second, "device-identity");
    EXPECT_NE(firstIdentity, secondIdentity);
    // The identity has to contain the check code computed from the full id, which is what tells
    // the two rows apart.
    EXPECT_TRUE(firstIdentity.contains(QString::fromStdString(deviceCheckCode("mob-1734412345678"))));
    EXPECT_TRUE(rowPart<QLabel>(first, "device-identity")->isVisible());

    click(revokeButton(second));
    const QList<ModalCard *> cards = openCards(window.get());
    ASSERT_FALSE(cards.isEmpty());
    const QString question = cards.back()->findChild<QLabel *>("yesNoText")->text();
    // The question must name the phone whose button was clicked. Its name alone would fit both, so
    // the other phone's identity must be absent as well.
    EXPECT_TRUE(question.contains(secondIdentity)) << question.toStdString();
    EXPECT_FALSE(question.contains(firstIdentity));
}

// Collects the value controls found in the tab instead of naming them, so one added later is
// covered too, provided it is visible and enabled with this roster.
TEST_F(SettingsTabTest, AWheelOverAValueControlChangesNothingUntilItHasTheFocus)
{
    SettingsTab &tab = openSettings();
    window->resize(1100, 600); // the tab scrolls
    settleEvents();
    QList<QWidget *> controls;
    // Scroll bars are sliders by type but are left out, since turning the wheel over them is meant
    // to move them. Hidden or disabled controls are skipped because they would not take the wheel
    // even when focused.
    for (QWidget *widget : tab.findChildren<QWidget *>())
        if ((qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
             || (qobject_cast<QAbstractSlider *>(widget) && !qobject_cast<QScrollBar *>(widget)))
            && widget->isVisible() && widget->isEnabled())
            controls << widget;
    ASSERT_FALSE(controls.isEmpty()) << "at least the trusted phone's Default Profile box";
    // Wraps an index, a text or a number in a QVariant, so that one comparison serves all three
    // kinds of control.
    const auto value = [](QWidget *control) {
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return QVariant(combo->currentIndex());
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
            return QVariant(spin->text());
        return QVariant(qobject_cast<QAbstractSlider *>(control)->value());
    };
    const auto wheelDown = [](QWidget *control) {
        const QPointF at = QRectF(control->rect()).center();
        // An angle of -120 is one notch of a common wheel, turned down. For a combo box that means
        // the next entry.
        QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
        settleEvents();
    };
    for (QWidget *control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QVariant before = value(control);
        const std::string assigned = device("mob-1")->assignedProfileId;
        // A control that already had the focus would rightly take the wheel, and the first half of
        // the check would say nothing.
        ASSERT_FALSE(control->hasFocus());
        wheelDown(control);
        EXPECT_EQ(value(control), before);
        EXPECT_EQ(device("mob-1")->assignedProfileId, assigned) << "nothing stored";
        EXPECT_FALSE(control->hasFocus()) << "the wheel gives it no focus";
        // Focused by the user, the control takes the wheel as usual.
        control->setFocus(Qt::TabFocusReason);
        wheelDown(control);
        // This needs room to move: the dropdown starts at prof-001 with prof-002 after it. A
        // control already at its lower or last value would not change.
        EXPECT_NE(value(control), before);
        // Given up again so that no focus is left behind on this control for the next round.
        control->clearFocus();
    }
}

// The card is there only when the build names the author's address, and opens it.
TEST_F(SettingsTabTest, TheAuthorCardOpensTheMakersPageWhenTheBuildNamesOne)
{
    openSettings();
    auto *card = find<QPushButton>(QStringLiteral("authorCard"));
    // Without an address the right result is that there is no card at all, and the test ends
    // there.
    if (authorAddress().isEmpty()) {
        EXPECT_EQ(card, nullptr);
        return;
    }
    ASSERT_NE(card, nullptr);
    click(card);
    // Comparing the whole list also shows that one click opens the address just once.
    EXPECT_EQ(urls.opened, std::vector<QUrl>{QUrl(authorAddress())});
}

} // namespace
} // namespace bruneld::test
