#include "shared/runtime/log.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace bruneld {
namespace {

// Whatever the message, a line is one line of at most kMaxLogLineBytes with its break, and a cut
// never splits a character.
TEST(LogLine, EveryLineIsOneBoundedLine)
{
    struct Row
    {
        const char *name;
        std::string message;
        bool cut;
    };
    const Row rows[] = {
        {"short", "hello", false},
        {"line breaks", "a\nb\r\nc", false},
        {"a megabyte", std::string(1000000, 'x'), true},
        {"a megabyte of breaks", std::string(1000000, '\n'), true},
        {"just fits", std::string(kMaxLogLineBytes - 1 - 7, 'y'), false},
        {"one over", std::string(kMaxLogLineBytes - 7, 'y'), true},
        {"wide characters",
         [] {
             std::string text;
             while (text.size() < 10000)
                 text += "\xE3\x81\x82"; // あ
             return text;
         }(),
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture log;
        logLine("Test", row.message);
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string &line = log.lines()[0];
        EXPECT_LE(line.size() + 1, kMaxLogLineBytes);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        EXPECT_TRUE(line.starts_with("[Test] "));
        EXPECT_EQ(line.ends_with("\u2026"), row.cut) << line.substr(line.size() > 20 ? line.size() - 20 : 0);
        if (row.cut && row.name == std::string("wide characters")) {
            EXPECT_TRUE(line.ends_with("\xE3\x81\x82\u2026"));
        }
    }
}

TEST(LogLine, TheLogFileKeepsEveryLineAndTurnsOverAtItsBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bruneld.log"));
    ASSERT_TRUE(setLogFile(path.toStdString(), 1000));
    for (int i = 0; i < 30; ++i)
        logLine("Test", "line " + std::to_string(i) + std::string(40, '.'));
    ASSERT_TRUE(setLogFile({}));
    QFile current(path);
    QFile older(path + QStringLiteral(".1"));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray now = current.readAll();
    const QByteArray before = older.readAll();
    EXPECT_LE(now.size(), 1000);
    EXPECT_LE(before.size(), 1000);
    EXPECT_TRUE(now.endsWith("[Test] line 29" + QByteArray(40, '.') + "\n"));
    EXPECT_TRUE(before.startsWith("[Test] line "));
    EXPECT_FALSE(setLogFile(dir.filePath(QStringLiteral("missing/bruneld.log")).toStdString()));
    ASSERT_TRUE(setLogFile({}));
}

} // namespace
} // namespace bruneld
