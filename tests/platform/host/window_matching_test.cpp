/*
 * Checks how a window is found by process name and title. Names are first brought to one form,
 * then a search built from the two wanted texts is matched against a window's title and process.
 */
#include "platform/host/window_matching.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(WindowMatching, NormalizesProcessNames)
{
    // Blank names stay empty, but a path ending in a backslash becomes ".exe".
    const struct
    {
        const char *name;
        const char *normalized;
    } rows[] = {
        {"Code", "code.exe"},
        {"C:\\Tools\\Code.EXE", "code.exe"},
        {"  code.exe ", "code.exe"},
        {"/usr/bin/Firefox", "firefox.exe"},
        {"", ""},
        {"   ", ""},
        {"C:\\Tools\\", ".exe"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(normalizeProcessName(row.name), row.normalized) << row.name;
}

TEST(WindowMatching, MatchesBothGivenCriteria)
{
    // The title is trimmed and found anywhere, ignoring case. A blank process name sets no
    // condition.
    const auto byTitle = WindowFocusSearch::from("", "  report ");
    EXPECT_TRUE(byTitle.matches("Quarterly REPORT - Editor", "anything.exe"));
    EXPECT_FALSE(byTitle.matches("Quarterly - Editor", "anything.exe"));

    const auto byName = WindowFocusSearch::from("Code", "");
    EXPECT_TRUE(byName.matches("main.cpp", "code.exe"));
    EXPECT_FALSE(byName.matches("main.cpp", ""));
    EXPECT_FALSE(byName.matches("", "code.exe")); // untitled windows never match

    const auto both = WindowFocusSearch::from("code", "Report");
    EXPECT_TRUE(both.matches("report.md", "code.exe"));
    EXPECT_FALSE(both.matches("notes.md", "code.exe"));
    EXPECT_FALSE(both.matches("report.md", "word.exe"));

    EXPECT_TRUE(WindowFocusSearch::from(" ", " ").empty());
    // The ".exe" left from this path still counts as a condition, so it rejects the window instead
    // of matching everything.
    EXPECT_FALSE(WindowFocusSearch::from("C:\\Tools\\", "").matches("x", "code.exe"));
}

} // namespace
} // namespace bruneld
