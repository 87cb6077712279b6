/*
 * Checks the helpers that put arbitrary text into a shell command: a PowerShell literal, a
 * PowerShell encoded command and a quoted POSIX word. The PowerShell results are compared with
 * fixed tables, so no PowerShell has to be installed. The POSIX word goes through a real /bin/sh
 * and is read back.
 */
#include "platform/host/shell_quoting.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace bruneld {
namespace {

TEST(ShellQuoting, PowerShellLiteralDoublesEverySingleQuote)
{
    // PowerShell also accepts the typographic single quotes U+2018 to U+201B as string delimiters,
    // so they are doubled just like the plain one.
    const struct
    {
        const char *value;
        const char *literal;
    } rows[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it''s'"},
        {"'; Remove-Item -Recurse C:\\ ; '", "'''; Remove-Item -Recurse C:\\ ; '''"},
        {"\xE2\x80\x98x\xE2\x80\x99", "'\xE2\x80\x98\xE2\x80\x98x\xE2\x80\x99\xE2\x80\x99'"},
        {"\xE2\x80\x9A\xE2\x80\x9B", "'\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B'"},
        {"$(calc) \"$env:x\" `n", "'$(calc) \"$env:x\" `n'"},
        {"\xE2\x80\x9C", "'\xE2\x80\x9C'"}, // a typographic double quote is data inside '...'
    };
    for (const auto &row : rows)
        EXPECT_EQ(powerShellLiteral(row.value), row.literal) << row.value;
}

TEST(ShellQuoting, PowerShellEncodedCommandIsUtf16LittleEndianBase64)
{
    // For "dir" the bytes are 64 00 69 00 72 00, low byte first, which gives ZABpAHIA in Base64.
    const struct
    {
        const char *command;
        const char *encoded;
    } rows[] = {
        {"", ""},
        {"dir", "ZABpAHIA"},
        {"it's", "aQB0ACcAcwA="},
        {"\xC3\xA9", "6QA="},
        {"\xF0\x9F\x98\x80", "PdgA3g=="}, // a surrogate pair
        {"a\xFF"
         "b",
         "YQD9/2IA"}, // a stray byte becomes U+FFFD
    };
    for (const auto &row : rows)
        EXPECT_EQ(powerShellEncodedCommand(row.command), row.encoded) << row.command;
}

// The quoted word must reach the program as exactly the original bytes.
TEST(ShellQuoting, PosixWordSurvivesTheShell)
{
    const char *values[] = {
        "",
        "plain",
        "it's",
        "'",
        "''\\'",
        "$(touch /tmp/bruneld-pwned) `id` $HOME",
        "a; rm -rf / #",
        "line\nbreak\ttab",
        "*?[a]{b,c}~",
        "\"double\" \\back\\",
        "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9",
        "-n",
    };
    for (const char *value : values) {
        QProcess shell;
        // The word is an argument of printf and not its format, so %s prints backslashes and
        // percent signs as they are and adds no line break that would upset the comparison.
        shell.start("/bin/sh", {"-c", QString::fromStdString("printf %s " + posixSingleQuoted(value))});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(shell.readAllStandardOutput().toStdString(), value);
        EXPECT_EQ(shell.exitCode(), 0) << value;
    }
}

} // namespace
} // namespace bruneld
