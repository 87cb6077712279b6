/*
 * Runs the export and import of profiles from the first call to the message bar, with the file
 * dialogs replaced by a double that records a request until the test answers it. An export goes
 * through a card that asks for the scope, then the save dialog, then the write; an import goes
 * straight to the open dialog. waitForBar() takes whichever bar is on the tab, so an earlier one
 * has to be deleted before the next flow is awaited. The files are real ones in a temporary
 * folder, read back to check what was written.
 */
#include "features/host/presentation/profiles/profile_import_export.h"

#include "domain/json_text.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/presentation/window/modal_card.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "support/memory_credential_store.h"

#include "state/host_state_fixture.h"

#include "features/host/presentation/host_window_doubles.h"
#include "features/host/presentation/open_cards.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class ProfileImportExportTest : public HostStateTest
{
protected:
    // settings takes its path from settingsFolder, and flows takes the tab, the scope and the
    // dialogs. Members are built in the order of their declaration, not of this list, so those
    // must stay declared first.
    ProfileImportExportTest()
        : settings(settingsFolder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        runTask(settings.init());
        scope.setHost(host.get());
        scope.setTimers(timers);
        // The device is stored before hosting starts, with times relative to the test clock, so
        // that later lookups of mob-1 and the checks of its times have known values.
        store.storedDevices = {Device{.id = "mob-1",
                                      .name = "Pixel",
                                      .presence = DevicePresence::offline,
                                      .trustLevel = TrustLevel::trusted,
                                      .networkLabel = "192.168.0.7",
                                      .lastSeenAt = timers.now() - 10min,
                                      .pairedAt = timers.now() - 24h}};
        startHosting();
        tab.resize(900, 700);
        tab.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab));
        settleEvents();
    }

    QString path(const QString &name) const { return files.filePath(name); }

    // Runs the export choice to the save dialog and answers it with `file`.
    void exportChoosing(const char *button, std::optional<std::string> selected, std::optional<QString> file)
    {
        flows.exportProfiles(std::move(selected));
        const QList<ModalCard *> cards = openCards(&tab);
        ASSERT_EQ(cards.size(), 1);
        QTest::mouseClick(cards.front()->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        settleEvents();
        // Cancelling the card asks for no file, so there is no request to answer.
        if (dialogs.requests.empty())
            return;
        dialogs.answer(std::move(file));
    }

    void importFile(const QString &file)
    {
        // The callback collects the profile ids the import asks to have shown; a failed import
        // must leave the list empty.
        flows.importProfiles([this](const std::string &id) { shownProfiles.push_back(id); });
        // Answering takes the request off the list, so exactly one is pending here at each call.
        ASSERT_EQ(dialogs.requests.size(), 1u);
        dialogs.answer(file);
    }

    // WriteOnly truncates, so a test can reuse one name for several cases, and without the Text
    // flag the bytes go out unchanged. The file is closed when `out` leaves the function, before
    // an import reads it.
    void writeFile(const QString &file, const std::string &text)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), static_cast<qint64>(text.size()));
    }

    std::string readFile(const QString &file) const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
    }

    // The bar that the flow ends with (they finish on a worker first).
    MessageBar *waitForBar()
    {
        waitUntil([&] { return MessageBar::current(&tab) != nullptr; });
        return MessageBar::current(&tab);
    }

    std::vector<std::string> profileIds() const
    {
        std::vector<std::string> ids;
        for (const Profile &profile : host->profiles())
            ids.push_back(profile.id);
        return ids;
    }

    QTemporaryDir settingsFolder;
    QTemporaryDir files;
    UiSettingsState settings;
    AppStateScope scope;
    RecordingFileDialogs dialogs;
    QWidget tab;
    ProfileImportExport flows{&tab, scope, dialogs};
    std::vector<std::string> shownProfiles;
};

TEST_F(ProfileImportExportTest, SelectedOnlyWritesThatProfileAsAnIndentedVersionTwoBundle)
{
    const Profile chosen = host->profiles().at(1);
    exportChoosing("exportSelected", chosen.id, std::nullopt);
    // Cancelled save dialog: nothing written, no bar.
    EXPECT_EQ(MessageBar::current(&tab), nullptr);

    const QString file = path(QStringLiteral("one.json"));
    exportChoosing("exportSelected", chosen.id, file);
    MessageBar *bar = waitForBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind(), MessageBar::Kind::info);
    EXPECT_EQ(bar->text(), QStringLiteral("Exported workspace to ") + file);

    const std::string text = readFile(file);
    const Json written = parseJsonText(text);
    EXPECT_EQ(written["version"], 2);
    EXPECT_EQ(written["activeProfileId"], chosen.id);
    ASSERT_EQ(written["profiles"].size(), 1u);
    EXPECT_EQ(written["profiles"][0]["id"], chosen.id);
    EXPECT_EQ(text, written.dump(2));
    // The 18 characters are the brace and line break (2), two spaces, the quoted key (9), then
    // colon, space, digit, comma and line break. The version comes first, where sorted keys would
    // begin with activeProfileId.
    EXPECT_EQ(text.substr(0, 18), "{\n  \"version\": 2,\n");
    EXPECT_NE(text.back(), '\n');
}

TEST_F(ProfileImportExportTest, TheProposedNameAndTheScopeFollowTheChoice)
{
    const std::string chosen = host->profiles().at(1).id;
    struct Case
    {
        const char *button;
        std::optional<std::string> selected;
        QString name;
    };
    // A profile's own file name needs both the button for the selected one and an actual
    // selection; if either is lacking, the workspace's name is proposed.
    const Case cases[] = {
        {"exportSelected", chosen, QString::fromStdString("profile-" + chosen + ".json")},
        {"exportSelected", std::nullopt, QStringLiteral("quillet-workspace.json")},
        {"exportAll", chosen, QStringLiteral("quillet-workspace.json")},
    };
    for (const Case &each : cases) {
        flows.exportProfiles(each.selected);
        QTest::mouseClick(openCards(&tab).front()->findChild<QPushButton *>(QString::fromLatin1(each.button)),
                          Qt::LeftButton);
        settleEvents();
        ASSERT_EQ(dialogs.requests.size(), 1u) << each.button;
        EXPECT_EQ(dialogs.requests.front().defaultName, each.name);
        EXPECT_EQ(dialogs.requests.front().title, QStringLiteral("Export profiles"));
        EXPECT_EQ(dialogs.requests.front().filters, QStringList{QStringLiteral("*.json")});
        // Cancelling writes nothing and clears the request, so the next case starts with none
        // pending.
        dialogs.answer(std::nullopt);
    }

    // No selection: "Selected only" writes the whole workspace.
    const QString file = path(QStringLiteral("all.json"));
    exportChoosing("exportSelected", std::nullopt, file);
    ASSERT_NE(waitForBar(), nullptr);
    const Json written = parseJsonText(readFile(file));
    // A workspace differs from a bundle in having the key workspaceVersion in place of version,
    // and it carries the devices too.
    EXPECT_EQ(written["workspaceVersion"], 2);
    EXPECT_EQ(written["profiles"].size(), host->profiles().size());
    EXPECT_EQ(written["devices"][0]["id"], "mob-1");
}

TEST_F(ProfileImportExportTest, CancelAndTheScrimAskForNoFile)
{
    exportChoosing("exportCancel", host->profiles().front().id, std::nullopt);
    EXPECT_TRUE(dialogs.requests.empty());
    flows.exportProfiles(std::nullopt);
    // A click near the corner of the card widget lands on the scrim and closes the card like
    // Cancel.
    QTest::mouseClick(openCards(&tab).front(), Qt::LeftButton, {}, QPoint(2, 2));
    settleEvents();
    EXPECT_TRUE(openCards(&tab).isEmpty());
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(MessageBar::current(&tab), nullptr);
}

TEST_F(ProfileImportExportTest, AFailedExportShowsTheRedBarAndKeepsTheOldFile)
{
    const std::string chosen = host->profiles().front().id;
    // A folder under the file's name makes the write fail, as does the parent folder that does not
    // exist in the second case. The third case fails although its path can be written, because the
    // id matches no profile, and it must do so before the old content is touched.
    QDir(files.path()).mkdir(QStringLiteral("taken.json"));
    const QString existing = path(QStringLiteral("existing.json"));
    writeFile(existing, "old");
    struct Case
    {
        QString file;
        std::optional<std::string> selected;
        QString error; // empty: any error text
    };
    const Case cases[] = {
        {path(QStringLiteral("taken.json")), std::nullopt, {}},
        {path(QStringLiteral("missing/folder.json")), std::nullopt, {}},
        // The folder sync dropped the selected profile: no file that disagrees with its name.
        {existing, std::string("gone-profile"), QStringLiteral("the selected profile no longer exists")},
    };
    for (const Case &each : cases) {
        exportChoosing("exportSelected", each.selected, each.file);
        MessageBar *bar = waitForBar();
        ASSERT_NE(bar, nullptr) << each.file.toStdString();
        EXPECT_EQ(bar->kind(), MessageBar::Kind::failure);
        EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Could not export profiles: ") + each.error))
            << bar->text().toStdString();
        // Without this, waitForBar() would return the same bar for the next case.
        delete bar;
    }
    EXPECT_EQ(readFile(existing), "old");
}

TEST_F(ProfileImportExportTest, ABadFileShowsTheRedBarAndChangesNothing)
{
    const std::vector<std::string> before = profileIds();
    const Device deviceBefore = *device("mob-1");
    struct Case
    {
        std::string text;
        QString error;
    };
    // The cases fail at different points: a root that is not an object, a field of the wrong type,
    // text that is not JSON, and an unknown trust level in a workspace. The second names a new
    // profile and the fourth the known device, so a partial import would show in the ids or in the
    // trust level.
    const Case cases[] = {
        {"[]", QStringLiteral("Root JSON must be an object")},
        {"{\"version\":2,\"profiles\":[{\"id\":\"x\",\"gridRows\":\"three\"}]}", {}},
        {"{not json", QStringLiteral("it is not a JSON file.")},
        {"{\"workspaceVersion\":2,\"profiles\":[],\"devices\":[{\"id\":\"mob-1\",\"trustLevel\":\"boss\"}]}", {}},
    };
    for (const Case &each : cases) {
        const QString file = path(QStringLiteral("bad.json"));
        writeFile(file, each.text);
        importFile(file);
        MessageBar *bar = waitForBar();
        ASSERT_NE(bar, nullptr) << each.text;
        EXPECT_EQ(bar->kind(), MessageBar::Kind::failure);
        EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Could not import the profile file: ")));
        EXPECT_TRUE(bar->text().contains(each.error)) << bar->text().toStdString();
        EXPECT_FALSE(bar->text().contains(QStringLiteral("exception"))) << "the parser's text is for the log";
        delete bar;
    }
    EXPECT_EQ(profileIds(), before);
    EXPECT_EQ(device("mob-1")->trustLevel, deviceBefore.trustLevel);
    EXPECT_TRUE(shownProfiles.empty());
}

TEST_F(ProfileImportExportTest, ABundleOfThreeReplacedProfilesCountsThreeAndShowsItsActiveProfile)
{
    // The ids stay those of the host's first three profiles and just the names change, so the
    // import replaces them: the profile count is the same afterwards and the new name shows at the
    // old position.
    std::vector<Profile> three(host->profiles().begin(), host->profiles().begin() + 3);
    for (Profile &profile : three)
        profile.name += " (shared)";
    const ProfileBundle bundle{
        .version = 2, .exportedAt = timers.now(), .activeProfileId = three[2].id, .profiles = three};
    const QString file = path(QStringLiteral("three.json"));
    writeFile(file, bundle.toJson().dump(2));
    const std::size_t count = host->profiles().size();

    flows.importProfiles([this](const std::string &id) { shownProfiles.push_back(id); });
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests.front().title, QStringLiteral("Import profiles"));
    EXPECT_EQ(dialogs.requests.front().filters, QStringList{QStringLiteral("*.json")});
    dialogs.answer(file);
    MessageBar *bar = waitForBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind(), MessageBar::Kind::info);
    EXPECT_EQ(bar->text(), QStringLiteral("Imported 3 shared profiles."));
    EXPECT_EQ(host->profiles().size(), count);
    EXPECT_EQ(host->profiles().at(1).name, three[1].name);
    EXPECT_EQ(host->activeProfile()->id, three[2].id);
    // The active profile is the third of the bundle, so showing simply the first imported one
    // would fail, and the list of one proves a single call.
    EXPECT_EQ(shownProfiles, std::vector<std::string>{three[2].id});
}

TEST_F(ProfileImportExportTest, AWorkspaceExportedAndImportedAgainKeepsDevicesAndThePrimaryProfile)
{
    // The bar's texts are checked in Japanese here, where the file name stands in the middle of
    // the sentence and the count at its start.
    ASSERT_TRUE(settings.setLanguage(AppLanguage::japanese));
    const Device before = *device("mob-1");
    const std::string primary = host->activeProfile()->id;
    const QString file = path(QStringLiteral("workspace.json"));
    exportChoosing("exportAll", std::nullopt, file);
    MessageBar *bar = waitForBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("ワークスペース設定を ") + file + QStringLiteral(" に書き出しました"));
    delete bar;

    // An hour passes between export and import, so a device whose times were set at the import
    // would differ from the copy taken before.
    timers.advance(1h);
    importFile(file);
    bar = waitForBar();
    ASSERT_NE(bar, nullptr);
    // The bar names no devices, since mob-1, the device in the file, is already known to this
    // host.
    EXPECT_EQ(bar->text(),
              QString::number(host->profiles().size()) + QStringLiteral(" 件の共有プロファイルを読み込みました。"));
    const Device after = *device("mob-1");
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.presence, before.presence);
    EXPECT_EQ(after.lastSeenAt, before.lastSeenAt);
    EXPECT_EQ(after.pairedAt, before.pairedAt);
    EXPECT_EQ(after.trustLevel, before.trustLevel);
    EXPECT_EQ(host->activeProfile()->id, primary);
}

// Devices new to this host come in untrusted: the bar counts them and says they must pair again,
// and the roster lists them.
TEST_F(ProfileImportExportTest, AWorkspaceWithNewDevicesCountsThemAndListsThem)
{
    const QString file = path(QStringLiteral("devices.json"));
    // Two of the three are new; mob-1 is known and not counted. mob-new claims to be trusted and
    // connected, which the import must turn into pending and offline, and mob-old is revoked in
    // the file but must still be listed.
    writeFile(file, R"({"workspaceVersion":2,"profiles":[],"devices":[
        {"id":"mob-new","name":"New phone","trustLevel":"trusted","presence":"connected"},
        {"id":"mob-old","name":"Old phone","trustLevel":"revoked"},
        {"id":"mob-1","name":"Known","trustLevel":"trusted"}]})");
    importFile(file);
    MessageBar *bar = waitForBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->kind(), MessageBar::Kind::info);
    EXPECT_EQ(bar->text(), QStringLiteral("Imported 0 shared profiles and 2 devices. The devices must pair again on "
                                          "this computer before they can connect."));
    ASSERT_TRUE(device("mob-new"));
    EXPECT_EQ(device("mob-new")->trustLevel, TrustLevel::pending) << "an import never raises trust";
    EXPECT_EQ(device("mob-new")->presence, DevicePresence::offline);
    std::vector<std::string> listed;
    for (const Device &each : host->visibleDevices())
        listed.push_back(each.id);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "mob-new"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "mob-old"), listed.end());
}

TEST_F(ProfileImportExportTest, AFlowWhoseTabWentAwayShowsNothing)
{
    const QString file = path(QStringLiteral("late.json"));
    writeFile(file, "[]");
    {
        // The widget and its flow are destroyed at the end of this block while the open dialog is
        // still waiting; the flow goes first, being declared last.
        QWidget other;
        other.show();
        ProfileImportExport gone(&other, scope, dialogs);
        gone.importProfiles({});
    }
    dialogs.answer(file); // the dialog's parent is gone: the double drops the answer
    settleEvents();
    EXPECT_EQ(MessageBar::current(&tab), nullptr);
}

} // namespace
} // namespace bruneld::test
