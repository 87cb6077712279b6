/*
 * Pins down the wording of action failures for two readers. Raw engine messages go in, and the
 * tests compare the plain sentence shown by `plainActionFailure` and `what()`, then the log line
 * from `loggedActionFailure`, which can add the raw detail in parentheses. The strings must match
 * exactly, so any rewording has to be made here too.
 */
#include "state/engine/action_errors.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(ActionErrors, TheEnginesMessagesReadAsPlainWords)
{
    const struct
    {
        const char *message;
        const char *plain;
    } rows[] = {
        {"Toggle ON action is not configured", "The toggle has no ON action. Choose one in the editor."},
        {"Toggle OFF action is not configured", "The toggle has no OFF action. Choose one in the editor."},
        {"Hotkey switch ON keys are not configured", "The hotkey switch has no ON keys. Record them in the editor."},
        {"Unknown profile", "This tile's profile is no longer on the computer."},
        {"Unknown action", "This tile is no longer on the computer."},
        {"Unknown key logic trigger: bogus", "This tile does not know the gesture \"bogus\"."},
        {"Linked action not found: act-9", "The linked action \"act-9\" is no longer in this profile. Choose another "
                                           "in the editor."},
        {"Random action has no configured tasks", "The random action has no tasks. Add one in the editor."},
        {"Scraping URL is not configured", "The scraping tile has no web address. Enter one in the editor."},
        {"No element matched selector \"h1\"", "Nothing on the page matched the selector \"h1\"."},
        {"Type error: \"isOn\" of t is not a boolean",
         "The tile's stored settings are damaged. Edit the tile to set them again."},
        // A message the table does not know stays as it is; a known one with more after it too.
        {"Something else", "Something else"},
        {"Unknown profile id x", "Unknown profile id x"},
    };
    for (const auto &row : rows) {
        // Both routes to the plain text must agree: the direct call and the exception built from
        // the same raw message. Streaming the message names the failing row, since EXPECT checks
        // let the loop go on.
        EXPECT_EQ(plainActionFailure(row.message), row.plain) << row.message;
        // `what()` gives a C string, so STREQ compares the characters; EXPECT_EQ would compare two
        // pointers.
        EXPECT_STREQ(ActionError(row.message).what(), row.plain) << row.message;
    }
}

TEST(ActionErrors, TheLogKeepsTheDevelopersFormBesideThePlainText)
{
    // The raw message must survive the translation, because `what()` now holds only the plain
    // sentence.
    EXPECT_EQ(loggedActionFailure(ActionError("Toggle ON action is not configured")),
              "The toggle has no ON action. Choose one in the editor. (Exception: Toggle ON action is not configured)");
    // A platform error brings its own detail, which is logged without the "Exception: " prefix.
    EXPECT_EQ(loggedActionFailure(PlatformActionError("Could not load the page.", "Host x not found")),
              "Could not load the page. (Host x not found)");
    // With no detail given, no empty parentheses may trail the sentence.
    EXPECT_EQ(loggedActionFailure(PlatformActionError("notepad.exe is not a program on this computer.")),
              "notepad.exe is not a program on this computer.");
    // Other exception types are logged as their bare `what()` text.
    EXPECT_EQ(loggedActionFailure(std::runtime_error("plain")), "plain");
}

} // namespace
} // namespace bruneld
