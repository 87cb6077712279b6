// The editing road as the user walks it, with real processes: bruneld on an X display (Xvfb with
// openbox) inside a network namespace of its own, its folders in a temporary directory, the test
// phone paired from the on-screen QR code. Every step is made on the host screen through the test
// build's input hook (e2e_host_main.cpp): a new profile from the profile dialog, a template from
// the library in one of its slots, a new label typed into the inspector, the workspace exported
// and an edited copy imported through Qt's real file dialogs. A picture of the screen after each
// step lands in the build folder for review.

#include "domain/json.h"

#include "e2e/host_process.h"
#include "e2e/json_line_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

namespace bruneld::test {
namespace {

constexpr const char *kStartedLine = "[Host] Signaling server started on wss://127.0.0.1:9876";
constexpr int kWaitMs = 60000;       // longer than any wait of the hook (30 s), which answers first
constexpr int kPhoneWaitMs = 180000; // the phone waits for the label while the user walks the screens
constexpr const char *kDeckName = "Workflow \xE3\x83\x87\xE3\x83\x83\xE3\x82\xAD"; // "Workflow デッキ"
constexpr const char *kTypedLabel = "Workflow key";
constexpr const char *kImportedLabel = "Imported key";

// Whether a whole line of `text` that starts at byte `from` or later equals `line`.
bool hasLineAfter(const std::string &text, std::size_t from, const std::string &line)
{
    std::size_t start = from;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return false;
        if (text.compare(start, end - start, line) == 0 && end - start == line.size())
            return true;
        start = end + 1;
    }
    return false;
}

bool isProfileSyncWith(const Json &line, const std::string &label)
{
    return line.value("event", std::string()) == "profileSync" && line.value("label", std::string()) == label;
}

class WorkflowEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.isValid());
        root = folders.path();
    }

    // Sends one hook command and waits for its answer, which must come after the command.
    bool command(const std::string &line, const std::string &done, const std::string &failed)
    {
        const std::size_t from = host->output().size();
        host->write(line);
        const bool answered = QTest::qWaitFor(
            [&] {
                const std::string &output = host->output();
                return hasLineAfter(output, from, done) || hasLineAfter(output, from, failed) || !host->running();
            },
            kWaitMs);
        return answered && hasLineAfter(host->output(), from, done);
    }
    bool click(const std::string &label) { return command("click " + label, "Clicked " + label, "No button " + label); }
    bool doubleClick(const std::string &label)
    {
        return command("double-click " + label, "Double-clicked " + label, "No widget " + label);
    }
    bool choose(const std::string &entry)
    {
        return command("menu " + entry, "Chose " + entry, "No menu entry " + entry);
    }
    bool focus(const std::string &name) { return command("focus " + name, "Focused " + name, "No field " + name); }
    bool type(const std::string &text) { return command("type " + text, "Typed " + text, "Nothing focused"); }
    bool key(const std::string &keys) { return command("key " + keys, "Pressed " + keys, "Nothing focused"); }
    bool fileDialog(const std::string &path)
    {
        return command("file-dialog " + path, "File dialog accepted " + path, "No file dialog for " + path);
    }
    bool shows(const std::string &text) { return command("shows " + text, "Shown " + text, "Not shown " + text); }
    // A picture of the whole screen (dialogs and menus included) after a step.
    void screenshot(const std::string &step)
    {
        const std::string path = std::string(BRUNELD_WORKFLOW_SCREENSHOTS) + "/workflow-" + step + ".png";
        EXPECT_TRUE(command("grab-screen " + path, "Screenshot written to " + path, "Could not write " + path))
            << host->output();
    }

    std::string rootPath(const char *name) const
    {
        return (root + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }

    QTemporaryDir folders;
    QString root;
    std::unique_ptr<HostProcess> host;
};

TEST_F(WorkflowEndToEndTest, EditsAProfileOnScreenAndMovesTheWorkspaceOutAndBackIn)
{
    host = std::make_unique<HostProcess>(QStringLiteral(BRUNELD_E2E_HOST),
                                         HostProcess::Options{.root = root, .onDisplay = true, .withInput = true});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(host->waitForLine(kStartedLine, kWaitMs)) << host->output();
    // The first frame may come a moment after the server is up.
    const std::string shown = rootPath("shown.png");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            host->write("grab " + shown);
            return host->waitForLine("Screenshot written to " + shown, 2000);
        },
        kWaitMs))
        << host->output();
    ASSERT_TRUE(click("Pairing")) << host->output();
    const std::string qr = rootPath("pairing.png");
    ASSERT_TRUE(command("grab-qr " + qr, "Screenshot written to " + qr, "No QR code in " + qr)) << host->output();

    // The phone pairs from the picture and then waits for what the user does on the host.
    JsonLineProcess phone(QStringLiteral(BRUNELD_TEST_PHONE),
                          {QStringLiteral("--qr"), QString::fromStdString(qr), QStringLiteral("--device-id"),
                           QStringLiteral("mob-e2e"), QStringLiteral("--device-name"), QStringLiteral("E2E phone"),
                           QStringLiteral("--timeout-ms"), QString::number(kPhoneWaitMs), QStringLiteral("pair"),
                           QStringLiteral("wait-sync"), QStringLiteral("wait-label:") + QLatin1String(kTypedLabel),
                           QStringLiteral("wait-label:") + QLatin1String(kImportedLabel),
                           QStringLiteral("disconnect")});
    ASSERT_TRUE(host->waitForLine("[Host] New device \xE2\x86\x92 waiting for host approval", kWaitMs))
        << host->output() << phone.transcript();
    ASSERT_TRUE(shows("Approve")) << host->output();
    screenshot("01-approval");
    ASSERT_TRUE(click("Approve")) << host->output();
    const auto connected =
        phone.waitFor([](const Json &line) { return line.value("event", std::string()) == "profileSync"; });
    ASSERT_TRUE(connected) << phone.transcript() << host->output();
    EXPECT_EQ(connected->value("reason", std::string()), "connected");
    const int connectedRevision = connected->value("revision", 0);

    // A new profile from the profile dialog: once created, it is the one shown.
    ASSERT_TRUE(click("Profiles")) << host->output();
    ASSERT_TRUE(click("New profile")) << host->output();
    ASSERT_TRUE(focus("Profile name")) << host->output();
    ASSERT_TRUE(type(kDeckName)) << host->output();
    screenshot("02-profile-dialog");
    ASSERT_TRUE(click("Create")) << host->output();
    ASSERT_TRUE(shows(std::string("Selected Profile: ") + kDeckName)) << host->output();
    screenshot("03-profile-selected");

    // An empty slot, a template from the library, a new label in the inspector.
    ASSERT_TRUE(click("Empty slot 1")) << host->output();
    ASSERT_TRUE(shows("Slot 1 is active.")) << host->output();
    screenshot("04-slot-selected");
    ASSERT_TRUE(doubleClick("Hotkeys")) << host->output();
    ASSERT_TRUE(shows("Assigned button 1:")) << host->output();
    ASSERT_TRUE(focus("Title")) << host->output(); // the inspector has taken the side pane
    screenshot("05-template-placed");
    ASSERT_TRUE(key("Ctrl+A")) << host->output();
    ASSERT_TRUE(type(kTypedLabel)) << host->output();
    ASSERT_TRUE(shows(std::string("Assigned button 1: ") + kTypedLabel)) << host->output();
    screenshot("06-label-typed");

    const auto edited =
        phone.waitFor([](const Json &line) { return isProfileSyncWith(line, kTypedLabel); }, kPhoneWaitMs);
    ASSERT_TRUE(edited) << phone.transcript() << host->output();
    EXPECT_EQ(edited->value("reason", std::string()), "profileUpdated") << edited->dump();
    EXPECT_GT(edited->value("revision", 0), connectedRevision) << edited->dump();
    const std::string deckId = edited->value("profileId", std::string());
    EXPECT_TRUE(deckId.starts_with("prof-") && deckId.size() == 13) << deckId;

    // The whole workspace through the real save dialog.
    const std::string exported = rootPath("exported-workspace.json");
    ASSERT_TRUE(click("More")) << host->output();
    screenshot("07-more-menu");
    ASSERT_TRUE(choose("Export JSON")) << host->output();
    ASSERT_TRUE(shows("Export all profiles or only the currently selected profile?")) << host->output();
    screenshot("08-export-choice");
    ASSERT_TRUE(click("All profiles")) << host->output();
    ASSERT_TRUE(shows("Look in:")) << host->output(); // Qt's own save dialog
    screenshot("09-save-dialog");
    ASSERT_TRUE(fileDialog(exported)) << host->output();
    ASSERT_TRUE(shows("Exported workspace to " + exported)) << host->output();
    screenshot("10-exported");

    QFile file(QString::fromStdString(exported));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    const Json workspace = Json::parse(text, nullptr, false);
    ASSERT_TRUE(workspace.is_object()) << text;
    EXPECT_EQ(text, workspace.dump(2)) << "two-space layout, keys in order, no newline at the end";
    EXPECT_EQ(workspace.value("workspaceVersion", 0), 2);
    EXPECT_TRUE(workspace.at("exportedAt").is_number_integer());
    const Json &profiles = workspace.at("profiles");
    ASSERT_EQ(profiles.size(), 7u) << text; // the six of the first start and the new one
    const Json &deck = profiles.back();
    EXPECT_EQ(deck.value("id", std::string()), deckId);
    EXPECT_EQ(deck.value("name", std::string()), kDeckName);
    EXPECT_EQ(deck.value("isPrimary", true), false);
    ASSERT_FALSE(deck.at("actions").empty());
    const Json &placed = deck.at("actions").front();
    EXPECT_EQ(placed.value("label", std::string()), kTypedLabel);
    EXPECT_TRUE(placed.value("id", std::string()).starts_with("action-")) << placed.dump();
    EXPECT_EQ(placed.value("isEnabled", false), true);
    std::string activeName;
    for (const Json &profile : profiles)
        if (profile.value("isPrimary", false)) {
            EXPECT_EQ(workspace.at("activeProfileId"), profile.at("id"));
            EXPECT_NE(profile.at("id"), deckId);
            activeName = profile.value("name", std::string());
            break; // the host's active profile is the first one marked
        }
    ASSERT_FALSE(activeName.empty()) << "the first start marks a profile as active";
    const Json &devices = workspace.at("devices");
    ASSERT_EQ(devices.size(), 1u) << text;
    EXPECT_EQ(devices[0].value("id", std::string()), "mob-e2e");
    EXPECT_EQ(devices[0].value("name", std::string()), "E2E phone");
    EXPECT_EQ(devices[0].value("trustLevel", std::string()), "trusted");
    EXPECT_EQ(devices[0].value("presence", std::string()), "connected");
    EXPECT_FALSE(devices[0].contains("profileBundle"));

    // An edited copy back in through the real open dialog: the phone gets what the file says.
    Json changed = workspace;
    changed["profiles"].back()["actions"][0]["label"] = kImportedLabel;
    const std::string imported = rootPath("edited-workspace.json");
    QFile copy(QString::fromStdString(imported));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(QByteArray::fromStdString(changed.dump(2)));
    copy.close();

    ASSERT_TRUE(click("More")) << host->output();
    ASSERT_TRUE(choose("Import JSON")) << host->output();
    ASSERT_TRUE(shows("Look in:")) << host->output();
    screenshot("11-open-dialog");
    ASSERT_TRUE(fileDialog(imported)) << host->output();
    ASSERT_TRUE(shows("Imported 7 shared profiles.")) << host->output();
    // The tab moves to the profile the file names as active.
    ASSERT_TRUE(shows("Selected Profile: " + activeName)) << host->output();
    screenshot("12-imported");

    const auto merged =
        phone.waitFor([](const Json &line) { return isProfileSyncWith(line, kImportedLabel); }, kPhoneWaitMs);
    ASSERT_TRUE(merged) << phone.transcript() << host->output();
    // The merge's push and the one after the devices were saved both carry the label; a newer
    // push replaces one still being encoded, so a loaded machine may deliver only the second.
    EXPECT_THAT(merged->value("reason", std::string()), testing::AnyOf("profileBundleMerged", "workspaceImported"))
        << merged->dump();
    EXPECT_GT(merged->value("revision", 0), edited->value("revision", 0)) << merged->dump();
    EXPECT_EQ(merged->value("profileId", std::string()), deckId);
    EXPECT_EQ(phone.finish(), 0) << phone.transcript() << host->output();

    // The device came back from the file as it was: trusted, still the same phone.
    EXPECT_EQ(host->countLines("[Host] New device"), 1) << host->output();
    EXPECT_TRUE(host->running()) << host->errors();
}

} // namespace
} // namespace bruneld::test
