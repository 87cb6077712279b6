/*
 * Checks the logic of key capture through plain calls, with no window or event loop.
 * KeyCombinationCapture keeps the keys held now apart from the text captured so far: presses
 * rebuild the text, releases change only the held keys, and clear() changes only the text.
 * KeyRepeatFilter tells an auto-repeat from a new press by native code, event time and Qt's flag.
 * KeySequenceCapture records a comma-separated list of presses while recording is on. Both
 * captures stop at 32 entries.
 */
#include "features/host/presentation/action_editor/key_capture/key_capture_state.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_state_parts.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// "+a" presses, "-a" releases.
std::string play(std::string initial, std::vector<std::string> events)
{
    // No native code is passed, so a release here has only its name to go by. Events must not be
    // empty, as the first character is the direction; a bare "+" is a press with an empty name.
    KeyCombinationCapture capture(std::move(initial));
    for (const std::string &event : events) {
        if (event[0] == '+')
            capture.keyDown(event.substr(1));
        else
            capture.keyUp(event.substr(1));
    }
    return capture.captured();
}

TEST(KeyCombinationCapture, ComposesModifiersFirstThenPressOrder)
{
    // A lock key counts only while no ordinary key joins it: ctrl and numlock read "ctrl+numlock"
    // until 1 is pressed, which makes it "ctrl+1". Without an ordinary key it stays in the text,
    // so it can still be captured alone or with modifiers.
    const struct
    {
        const char *name;
        std::string initial;
        std::vector<std::string> events;
        std::string expected;
    } rows[] = {
        {"released in any order", "", {"+ctrl", "+shift", "+z", "-ctrl", "-z", "-shift"}, "ctrl+shift+z"},
        {"modifiers first", "", {"+z", "+shift", "+ctrl"}, "ctrl+shift+z"},
        {"others in press order", "", {"+ctrl", "+b", "+a"}, "ctrl+b+a"},
        {"one ctrl for left and right", "", {"+ctrl", "+ctrl", "+c"}, "ctrl+c"},
        {"release a, press b", "", {"+ctrl", "+a", "-a", "+b"}, "ctrl+b"},
        {"all released, then x", "", {"+ctrl", "+a", "-a", "-ctrl", "+x"}, "x"},
        {"initial kept until a key", "ctrl+c", {}, "ctrl+c"},
        {"release only keeps text", "ctrl+c", {"-ctrl"}, "ctrl+c"},
        {"empty name ignored", "ctrl+c", {"+"}, "ctrl+c"},
        {"all four modifiers", "", {"+win", "+alt", "+shift", "+ctrl"}, "ctrl+shift+alt+win"},
        {"keypad 1 with Num Lock around it", "", {"+numlock", "+1", "-numlock", "-1"}, "1"},
        {"a lock key with modifiers only", "", {"+ctrl", "+capslock"}, "ctrl+capslock"},
        {"a lock key with modifiers and a key", "", {"+ctrl", "+numlock", "+1"}, "ctrl+1"},
        {"a lock key alone", "", {"+numlock", "-numlock"}, "numlock"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(play(row.initial, row.events), row.expected) << row.name;
}

TEST(KeyCombinationCapture, AKeyLeavesByItsNativeCodeWhateverItsNameIsThen)
{
    // shift+1 pressed as "!", shift let go first, 1 released as "1"; the same for "plus".
    for (const char *shifted : {"!", "plus"}) {
        KeyCombinationCapture capture("");
        capture.keyDown("shift", 50);
        capture.keyDown(shifted, 10);
        EXPECT_EQ(capture.captured(), std::string("shift+") + shifted);
        capture.keyUp("shift", 50);
        // The code 10 matches the earlier press although the name has changed with Shift up.
        // Matching by name would leave "!" or "plus" held for good.
        capture.keyUp(shifted == std::string("!") ? "1" : "equal", 10);
        EXPECT_TRUE(KeyCombinationCaptureParts::held(capture).empty()) << shifted;
        // Clearing drops only the text, so the lone "q" afterwards confirms that no earlier key
        // was still held.
        capture.clear();
        capture.keyDown("q", 24);
        EXPECT_EQ(capture.captured(), "q") << shifted;
    }
    // Left and right Control are two held keys of one name.
    KeyCombinationCapture capture("");
    // The two codes make two held entries, but the text names ctrl once. Releasing 37 leaves 105
    // down, so the next press of c still gives "ctrl+c".
    capture.keyDown("ctrl", 37);
    capture.keyDown("ctrl", 105);
    capture.keyDown("c", 54);
    EXPECT_EQ(capture.captured(), "ctrl+c");
    capture.keyUp("ctrl", 37);
    capture.keyDown("c", 54);
    EXPECT_EQ(capture.captured(), "ctrl+c") << "the right Control is still held";
}

TEST(KeyCombinationCapture, ARepeatOfTheKeyHeldAloneKeepsTheCombination)
{
    // ctrl and shift let go before k, which the keyboard then repeats.
    KeyCombinationCapture capture("");
    capture.keyDown("ctrl", 37);
    capture.keyDown("shift", 50);
    capture.keyDown("k", 45);
    capture.keyUp("ctrl", 37);
    capture.keyUp("shift", 50);
    // Only k is held by now, so treating this as a new press would cut the text down to "k". The
    // repeat flag keeps the combination the user had pressed.
    capture.keyDown("k", 45, true);
    EXPECT_EQ(capture.captured(), "ctrl+shift+k");
    // A repeat whose release came through as a real one holds the key again, in place of nothing.
    capture.keyUp("k", 45);
    capture.keyDown("k", 45, true);
    EXPECT_EQ(capture.captured(), "ctrl+shift+k");
    // A new press rebuilds the text from what is held. The result "ctrl+k" shows that the repeat
    // put k back among the held keys and that shift is gone.
    capture.keyDown("ctrl", 37);
    EXPECT_EQ(capture.captured(), "ctrl+k");
}

TEST(KeyRepeatFilter, TellsARepeatFromAFirstPress)
{
    // "+k@5" presses the key of native code k at time 5, "-k@5" releases it; "!" is Qt's flag.
    const struct
    {
        const char *name;
        std::vector<std::string> events;
        std::vector<bool> repeats; // one per press
    } rows[] = {
        {"press, release, press later", {"+10@1", "-10@2", "+10@3"}, {false, false}},
        {"held: presses without a release", {"+10@1", "+10@600", "+10@640"}, {false, true, true}},
        {"release and press at one time", {"+10@1", "-10@600", "+10@600"}, {false, true}},
        {"flagged by Qt", {"+10@1", "-10@600!", "+10@600!"}, {false, true}},
        {"another key at the release's time", {"+10@1", "-10@600", "+11@600"}, {false, false}},
        {"no native code: only the flag", {"+0@1", "+0@1", "+0@2!"}, {false, false, true}},
        {"no time: only the flag and the held key", {"+10@0", "-10@0", "+10@0"}, {false, false}},
    };
    // A release and press of one code at the same time are one repeat, the way X11 reports a held
    // key: "-10@600" then "+10@600" gives true, while release at 2 and press at 3 gives false.
    // Time 0 and code 0 carry no information, so equal zeros must not count as a match.
    for (const auto &row : rows) {
        // The filter remembers earlier events, so each row needs its own.
        KeyRepeatFilter filter;
        std::vector<bool> repeats;
        for (const std::string &event : row.events) {
            const std::size_t at = event.find('@');
            const auto native = std::uint32_t(std::stoul(event.substr(1, at - 1)));
            // For "-10@600!" the code is the text between the sign and "@", giving 10, and stoull
            // stops at the "!", giving 600.
            const auto time = std::uint64_t(std::stoull(event.substr(at + 1)));
            const bool flagged = event.back() == '!';
            if (event[0] == '+')
                repeats.push_back(filter.press(native, time, flagged));
            else
                filter.release(native, time, flagged);
        }
        EXPECT_EQ(repeats, row.repeats) << row.name;
    }
}

TEST(KeyCombinationCapture, StopsAt32Names)
{
    KeyCombinationCapture capture("");
    for (int i = 0; i < 32; ++i)
        capture.keyDown("k" + std::to_string(i));
    EXPECT_EQ(capturedCount(capture.captured()), 32);
    capture.keyDown("k32");
    EXPECT_EQ(capturedCount(capture.captured()), 32) << "a 33rd name is not added";
    EXPECT_EQ(KeyCombinationCaptureParts::held(capture).size(), 32u);
    // k5 is already among the held keys, so it needs no new place and the limit does not apply.
    capture.keyDown("k5");
    EXPECT_EQ(KeyCombinationCaptureParts::held(capture).size(), 32u) << "a repeat of a held key is accepted";
    // The keys are still physically down after a clear, so they stay held until their releases
    // arrive.
    capture.clear();
    EXPECT_EQ(capture.captured(), "");
    EXPECT_EQ(KeyCombinationCaptureParts::held(capture).size(), 32u) << "Clear leaves the held keys";
}

TEST(KeyCombinationCapture, CountsNames)
{
    EXPECT_EQ(capturedCount(""), 0);
    EXPECT_EQ(capturedCount("   "), 0);
    EXPECT_EQ(capturedCount("ctrl+c"), 2);
    // Splitting at each "+" gives "ctrl", an empty part, a blank part and "c"; only parts with
    // something besides spaces count, so the result is 2.
    EXPECT_EQ(capturedCount("ctrl++ +c"), 2);
    EXPECT_EQ(capturedCount("a"), 1);
}

TEST(KeySequenceCapture, RecordsFirstPressesWhileRecording)
{
    KeySequenceCapture capture("");
    capture.keyDown("a", false);
    EXPECT_TRUE(capture.entries().empty()) << "not recording";
    capture.setRecording(true);
    // The three presses of up give two entries, because the middle one is flagged as a repeat. The
    // third counts without a release in between, since only the flag decides. Shift alone and the
    // empty name add nothing.
    capture.keyDown("up", false);
    capture.keyDown("up", true);
    capture.keyDown("up", false);
    capture.keyDown("shift", false);
    capture.keyDown("", false);
    capture.keyDown("down", false);
    EXPECT_EQ(capture.text(), "up,up,down");
    // Stopping keeps what was recorded and only ignores later presses.
    capture.setRecording(false);
    capture.keyDown("x", false);
    EXPECT_EQ(capture.text(), "up,up,down");
}

TEST(KeySequenceCapture, ReadsAndBoundsItsInput)
{
    // Entries are trimmed and blank ones dropped, so the lone space between the commas leaves no
    // entry.
    EXPECT_EQ(KeySequenceCapture(" a , ,b ").entries(), (std::vector<std::string>{"a", "b"}));
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += (i ? "," : "") + std::to_string(i);
    // Of the 40 entries, 0 to 39, the first 32 are kept, so the last one is "31".
    KeySequenceCapture capture(forty);
    ASSERT_EQ(capture.entries().size(), 32u);
    EXPECT_EQ(capture.entries().back(), "31");
    capture.setRecording(true);
    capture.keyDown("x", false);
    EXPECT_EQ(capture.entries().size(), 32u) << "the 33rd press is ignored";
    capture.removeAt(0);
    capture.keyDown("x", false);
    EXPECT_EQ(capture.entries().back(), "x") << "deleting a chip frees a place";
    // An index past the end is ignored, and the size stays at 32.
    capture.removeAt(99);
    EXPECT_EQ(capture.entries().size(), 32u);
}

} // namespace
} // namespace bruneld
