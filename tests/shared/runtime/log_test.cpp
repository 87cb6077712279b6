/*
 * Sends messages through logLine and checks what comes out in two places: the lines a LogCapture
 * collects, and the file named by setLogFile, read back with QFile. Captured lines begin at the
 * "[Test] " tag, while file lines have kLogTimeStampBytes of local time in front. The log file
 * outlives a single call, so the tests that set one end the logging with setLogFile({}) before
 * they read it.
 */
#include "shared/runtime/log.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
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
    // The room for text is kMaxLogLineBytes less the time stamp, 7 bytes for "[Test] " and 1 for
    // the line break. "just fits" fills exactly that, and "one over" is a byte longer, so it must
    // be cut.
    const Row rows[] = {
        {"short", "hello", false},
        {"line breaks", "a\nb\r\nc", false},
        {"a megabyte", std::string(1000000, 'x'), true},
        {"a megabyte of breaks", std::string(1000000, '\n'), true},
        {"just fits", std::string(kMaxLogLineBytes - 1 - kLogTimeStampBytes - 7, 'y'), false},
        {"one over", std::string(kMaxLogLineBytes - kLogTimeStampBytes - 7, 'y'), true},
        {"bytes that are no UTF-8, escaped past the bound", std::string(3000, '\xFF'), true},
        {"wide characters",
         [] {
             std::string text;
             // Three bytes a turn: the loop stops at 10002 bytes, which is 3334 whole characters.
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
        // The captured line has neither break nor time stamp, so 1 is added on the left and the
        // stamp's share taken off on the right.
        EXPECT_LE(line.size() + 1, kMaxLogLineBytes - kLogTimeStampBytes);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        EXPECT_TRUE(line.starts_with("[Test] "));
        EXPECT_EQ(line.ends_with("\u2026"), row.cut) << line.substr(line.size() > 20 ? line.size() - 20 : 0);
        // A cut inside the last character would leave one or two of its three bytes before the
        // ellipsis.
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
    // With a 24-byte stamp each line takes 78 or 79 bytes, so thirty lines come to 2360 and must
    // turn the file over more than once.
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
    // The older file has to start with a whole line: right after one time stamp comes the tag, so
    // no line is split between the two files.
    EXPECT_TRUE(before.mid(int(kLogTimeStampBytes)).startsWith("[Test] line "));
    // A missing directory is not created; the call reports failure instead.
    EXPECT_FALSE(setLogFile(dir.filePath(QStringLiteral("missing/bruneld.log")).toStdString()));
    ASSERT_TRUE(setLogFile({}));
}

// A line of the file tells when it was written; what is no UTF-8 is escaped, valid text is kept
// as it is (stdout alike).
TEST(LogLine, TheFileTellsTheTimeAndEscapesWhatIsNoUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bruneld.log"));
    ASSERT_TRUE(setLogFile(path.toStdString()));
    test::LogCapture log;
    struct Row
    {
        const char *name;
        std::string message;
        std::string written;
    };
    // Escaping goes byte by byte. E9 announces a three-byte sequence, but '!' follows, so that one
    // byte is escaped and '!' stays. C0 AF is an overlong '/', and ED A0 80 encodes a surrogate;
    // both have the shape of UTF-8 but are not valid in it.
    const Row rows[] = {
        {"plain", "caf\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x98\x80"},
        {"latin-1", "caf\xE9!", "caf\\xE9!"},
        {"a cut sequence", "a\xE3\x81", "a\\xE3\\x81"},
        {"overlong and surrogate", "\xC0\xAF \xED\xA0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},
    };
    for (const Row &row : rows)
        logLine("Test", row.message);
    ASSERT_TRUE(setLogFile({}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting after the last line break yields one empty piece, hence the extra 1.
    ASSERT_EQ(lines.size(), std::size(rows) + 1);
    const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} $"));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const QByteArray &line = lines[qsizetype(i)];
        EXPECT_TRUE(time.match(QString::fromLatin1(line.left(int(kLogTimeStampBytes)))).hasMatch())
            << line.toStdString();
        EXPECT_EQ(line.mid(int(kLogTimeStampBytes)).toStdString(), "[Test] " + rows[i].written);
        EXPECT_EQ(log.lines().at(i), "[Test] " + rows[i].written);
    }
    // The first 23 characters are the stamp without its closing space. With no zone in the text,
    // QDateTime reads them as local time.
    const QDateTime written =
        QDateTime::fromString(QString::fromLatin1(lines[0].left(23)), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    EXPECT_LE(std::abs(written.secsTo(QDateTime::currentDateTime())), 3600) << "local time, not UTC or another clock";
}

} // namespace
} // namespace bruneld
