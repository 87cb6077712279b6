/*
 * Runs parseCommandLine on whole argument lists and checks its outcome. A command line that should
 * start the program gives a run with a role and perhaps a data folder; one that should end it
 * gives no run but an exit code and a text. The lists are built by one helper, and temporary
 * folders supply real paths for the data folder cases.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bruneld {
namespace {

// The program's name goes first, as in argv, so line({}) stands for a start without arguments.
QStringList line(std::initializer_list<QString> arguments)
{
    QStringList all{QStringLiteral("bruneld")};
    for (const QString &argument : arguments)
        all.push_back(argument);
    return all;
}

TEST(CommandLineTest, DesktopIsTheHostUnlessTheMobileRoleIsAsked)
{
    struct Row
    {
        const char *name;
        QStringList arguments;
        PlatformRole expected;
    };
    // The last row holds options of Qt itself, one with a separate value: they must pass without
    // being refused as unknown and leave the role at the host.
    const Row rows[] = {
        {"no arguments", line({}), PlatformRole::desktopHost},
        {"--role=mobile", line({QStringLiteral("--role=mobile")}), PlatformRole::mobileController},
        {"--role mobile", line({QStringLiteral("--role"), QStringLiteral("mobile")}), PlatformRole::mobileController},
        {"--role=host", line({QStringLiteral("--role=host")}), PlatformRole::desktopHost},
        {"toolkit options",
         line({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse")}),
         PlatformRole::desktopHost},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const CommandLineOutcome outcome = parseCommandLine(row.arguments);
        // Asserted rather than expected, because the lines below dereference run.
        ASSERT_TRUE(outcome.run) << outcome.text.toStdString();
        EXPECT_EQ(outcome.run->role, row.expected);
        EXPECT_EQ(outcome.run->dataFolder, std::nullopt);
    }
    EXPECT_EQ(logForm(PlatformRole::mobileController), "PlatformRole.mobileController");
}

TEST(CommandLineTest, HelpAndVersionPrintAndEndWellAndMistakesEndWithTwo)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // An existing plain file, for the rows that name it, or a path below it, as the data folder.
    QFile file(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Row
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString textHas;
    };
    // Asking for help or the version ends with 0, a mistake with 2. Each text is matched by a part
    // only, so the rest of the wording can change without touching the rows.
    const Row rows[] = {
        {"--help", line({QStringLiteral("--help")}), 0, QStringLiteral("Usage: bruneld [options]")},
        {"-h", line({QStringLiteral("-h")}), 0, QStringLiteral("--data-dir=DIR")},
        {"--version", line({QStringLiteral("--version")}), 0, QStringLiteral("bruneld 1.0.1")},
        {"unknown option", line({QStringLiteral("--frobnicate")}), 2, QStringLiteral("frobnicate")},
        {"unknown role", line({QStringLiteral("--role=phone")}), 2, QStringLiteral("unknown role 'phone'")},
        {"stray argument", line({QStringLiteral("extra")}), 2, QStringLiteral("unexpected argument 'extra'")},
        {"empty data folder", line({QStringLiteral("--data-dir=")}), 2, QStringLiteral("--data-dir needs a folder")},
        {"blank data folder", line({QStringLiteral("--data-dir=  ")}), 2, QStringLiteral("--data-dir needs a folder")},
        {"data folder is a file", line({QStringLiteral("--data-dir=") + file.fileName()}), 2,
         QStringLiteral("it is not a folder")},
        {"below a file", line({QStringLiteral("--data-dir=") + file.fileName() + QStringLiteral("/sub")}), 2,
         QStringLiteral("is not a folder")},
        {"no value", line({QStringLiteral("--data-dir")}), 2, QStringLiteral("data-dir")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const CommandLineOutcome outcome = parseCommandLine(row.arguments);
        EXPECT_FALSE(outcome.run);
        EXPECT_EQ(outcome.exitCode, row.exitCode);
        EXPECT_TRUE(outcome.text.contains(row.textHas)) << outcome.text.toStdString();
    }
}

TEST(CommandLineTest, TheDataFolderIsMadeAbsoluteAndNothingIsCreated)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The folder a does not exist, so the path has to be cleaned as text: a/../new/deeper under
    // the root becomes new/deeper.
    const QString wanted = root.filePath(QStringLiteral("a/../new/deeper"));
    const CommandLineOutcome outcome = parseCommandLine(line({QStringLiteral("--data-dir=") + wanted}));
    ASSERT_TRUE(outcome.run) << outcome.text.toStdString();
    EXPECT_EQ(outcome.run->dataFolder, root.filePath(QStringLiteral("new/deeper")));
    // Looking for the parent is enough: deeper could not exist without new.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("new"))));
}

} // namespace
} // namespace bruneld
