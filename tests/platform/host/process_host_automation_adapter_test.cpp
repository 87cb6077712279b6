/*
 * Checks the adapter that carries out tile actions on the host. Input calls (keys, text, mouse,
 * focus) are passed to a backend given at construction, which a recorder replaces here. Shell
 * commands, program launches, addresses and closing by name run real processes, so those tests
 * leave traces in a temporary folder and wait for them. Blank input counts as success throughout,
 * while a failed call converts to false and may carry a message in its error field.
 */
#include "platform/host/process_host_automation_adapter.h"
#include "platform/host/process_host_automation_adapter_parts.h"
#include "support/recording_host_automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace bruneld {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct AdapterFixture : ::testing::Test
{
    AdapterFixture()
    {
        // The adapter takes ownership of the recorder, so the plain pointer has to be read before
        // the move empties input. It stays valid as long as the adapter keeps its backend.
        auto input = std::make_unique<RecordingHostAutomation>();
        recorder = input.get();
        adapter = std::make_unique<ProcessHostAutomationAdapter>(std::move(input));
    }
    RecordingHostAutomation *recorder = nullptr;
    std::unique_ptr<ProcessHostAutomationAdapter> adapter;
    QTemporaryDir folder;
};

TEST_F(AdapterFixture, InputGoesToTheBackend)
{
    EXPECT_TRUE(adapter->sendKeystroke("ctrl+z"));
    // A blank keystroke and an empty text succeed without reaching the backend, which is why
    // neither appears in the recorded lines below. The text " a " does arrive, with its blanks
    // kept.
    EXPECT_TRUE(adapter->sendKeystroke("   "));
    EXPECT_TRUE(adapter->sendText(""));
    EXPECT_TRUE(adapter->sendText(" a "));
    EXPECT_TRUE(adapter->sendMouseAction("scrollUp", 4));
    EXPECT_TRUE(adapter->scrollMouse(60, 0));
    EXPECT_TRUE(adapter->focusApplication("code", "Report"));
    EXPECT_THAT(recorder->lines(), ElementsAre("sendKeystroke(ctrl+z)", "sendText( a )", "sendMouseAction(scrollUp, 4)",
                                               "scrollMouse(60, 0)", "focusApplication(code, Report)"));

    recorder->setFocusAnswer(false);
    EXPECT_FALSE(adapter->focusApplication("code", ""));
    recorder->failWith("sendKeystroke", "refused");
    EXPECT_EQ(adapter->sendKeystroke("a").error, "refused");
}

TEST(ProcessHostAutomationAdapter, WithoutInputEveryInputCallFails)
{
    ProcessHostAutomationAdapter adapter(nullptr);
    EXPECT_FALSE(ProcessHostAutomationAdapterParts::hasInput(adapter));
    EXPECT_THAT(adapter.sendKeystroke("a").error, HasSubstr("No input backend"));
    EXPECT_FALSE(adapter.moveMouse(1, 1));
    EXPECT_FALSE(adapter.focusApplication("code", ""));
    EXPECT_TRUE(adapter.sendKeystroke("")); // nothing to do is no failure
}

TEST_F(AdapterFixture, RunShellRunsTheCommandAsWritten)
{
    const auto out = folder.filePath("out.txt");
    // Only a shell turns $((1+2)) into 3 and joins the quoted pieces into it's, so the output
    // shows that the command was interpreted and not split into words by the adapter.
    const std::string command = "printf '%s|%s' \"$((1+2))\" 'it'\\''s' > '" + out.toStdString() + "'";
    ASSERT_TRUE(adapter->runShell(command));
    // The command may still be running when runShell returns, so the test polls for a file with
    // content instead of reading at once.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(out).size() > 0, 10000);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "3|it's");
    EXPECT_TRUE(adapter->runShell(""));
}

TEST_F(AdapterFixture, LaunchAppStartsTheProgramDirectly)
{
    // A program that is not there, by name (as the seed's notepad.exe) or by path, or a file
    // that is no program: said in plain words.
    QFile text(folder.filePath("notes.txt"));
    // Creates an empty file without execute permission: it exists, yet it must get the same
    // message as a missing program.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    for (const std::string &program : {std::string("notepad.exe"), folder.filePath("no-such-program").toStdString(),
                                       text.fileName().toStdString()}) {
        const auto missing = adapter->launchApp(program);
        EXPECT_FALSE(missing) << program;
        EXPECT_EQ(missing.error, program + " is not a program on this computer. Edit the tile to choose one.");
    }

    // A path with blanks and shell characters is one program, not a command line.
    const auto script = folder.filePath("my $(prog); x.sh");
    const auto marker = folder.filePath("started");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("#!/bin/sh\necho started > '" + marker + "'\n").toUtf8());
    // Closed before it is launched, since Linux refuses to execute a file that is still open for
    // writing. The execute permission set next is what tells this script from notes.txt above.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(adapter->launchApp(script.toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    EXPECT_TRUE(adapter->launchApp(""));
}

TEST_F(AdapterFixture, OpenUrlHandsTheAddressOverAsData)
{
    // A stand-in opener first on the search path records its arguments.
    const auto record = folder.filePath("opened");
    QFile opener(folder.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script writes to a .tmp file and renames it at the end. The test waits only for the
    // final name to exist, so it can't read a half-written record.
    opener.write(
        ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record + ".tmp' && mv '" + record + ".tmp' '" + record + "'\n")
            .toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto oldPath = qgetenv("PATH");
    qputenv("PATH", folder.path().toUtf8() + ":" + oldPath);

    const std::string url = "https://example.com/?q=it's&x=$(touch /tmp/bruneld-pwned);`id`";
    const auto opened = adapter->openUrl(url);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    qputenv("PATH", oldPath);
    ASSERT_TRUE(opened);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The count 1 proves that the address arrived as a single argument, and the second line that
    // its quote, semicolon and backquotes came through unchanged.
    EXPECT_EQ(file.readAll().toStdString(), "1\n" + url + "\n");

    // Text that starts with a dash would be read by the opener as an option, so it is refused.
    EXPECT_FALSE(adapter->openUrl("--help"));
    EXPECT_TRUE(adapter->openUrl(""));
}

TEST_F(AdapterFixture, CloseAppStopsExactlyThatName)
{
    // A name of this run's own: the same test running elsewhere on the machine closes its
    // sleeper by name too.
    const QString name = QStringLiteral("bruneld-sleeper-%1").arg(QCoreApplication::applicationPid());
    const auto sleeper = folder.filePath(name);
    // The copy keeps the execute permission and gives the process a name that nothing else on the
    // machine shares.
    ASSERT_TRUE(QFile::copy("/bin/sleep", sleeper));
    QProcess process;
    process.start(sleeper, {"30"});
    ASSERT_TRUE(process.waitForStarted());

    EXPECT_TRUE(adapter->closeApp("bruneld-sleep")); // a prefix is another name
    EXPECT_TRUE(adapter->closeApp("bruneld-.*"));    // no pattern either
    // Here the wait is meant to time out: the sleeper has to outlive both calls above, which
    // report success although they match nothing.
    EXPECT_FALSE(process.waitForFinished(300));

    // Folder, letter case and the .exe ending don't count. With process id 42,
    // C:\Apps\BRUNELD-SLEEPER-42.exe closes bruneld-sleeper-42.
    EXPECT_TRUE(adapter->closeApp(("C:\\Apps\\" + name.toUpper() + ".exe").toStdString()));
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    EXPECT_TRUE(adapter->closeApp("   "));
}

TEST_F(AdapterFixture, Clipboard)
{
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and \x9Fe would no longer be one byte.
    EXPECT_TRUE(adapter->setClipboardText("Gr\xC3\xBC\xC3\x9F"
                                          "e \xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ(adapter->clipboardText().text, "Gr\xC3\xBC\xC3\x9F"
                                             "e \xE6\x97\xA5\xE6\x9C\xAC");
}

} // namespace
} // namespace bruneld
