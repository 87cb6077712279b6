// Every name the key capture can record must be a key both host backends press: each key alone
// and with each modifier, captured as a hotkey, plans as a chord of exactly the expected keys on
// Windows and on X11; so does every recorded sequence entry, one chord per entry as the engine
// sends them.

#include "features/host/presentation/action_editor/key_capture/key_capture_state.h"
#include "features/host/presentation/action_editor/key_capture/key_names.h"
#include "platform/host/windows_key_table.h"
#include "platform/x11/x11_key_names.h"
#include "state/engine/action_tasks.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <Qt>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

// From libX11 (linked through the platform layer); Xlib.h itself would bring its macros.
extern "C" unsigned long XStringToKeysym(const char *name);

namespace bruneld {
namespace {

// A key press as Windows needs it: a virtual key names a physical key, not a symbol, so "?" and
// "/" share one and differ in whether Shift is held.
struct WindowsKey
{
    int virtualKey;
    bool shift;
};

// What each name must press, from the Win32 virtual-key list and a US keyboard.
std::optional<WindowsKey> expectedWindowsKey(const std::string &name)
{
    // "plus" is expected without Shift because it stands for the keypad's add key, as XK_KP_Add
    // does in the keysym table below.
    static const std::map<std::string, int> named = {
        {"tab", 0x09},         {"escape", 0x1B}, {"enter", 0x0D},    {"backspace", 0x08}, {"delete", 0x2E},
        {"up", 0x26},          {"down", 0x28},   {"left", 0x25},     {"right", 0x27},     {"space", 0x20},
        {"home", 0x24},        {"end", 0x23},    {"pageup", 0x21},   {"pagedown", 0x22},  {"insert", 0x2D},
        {"printscreen", 0x2C}, {"pause", 0x13},  {"capslock", 0x14}, {"numlock", 0x90},   {"scrolllock", 0x91},
        {"plus", 0x6B},        {"comma", 0xBC},
    };
    if (const auto found = named.find(name); found != named.end())
        return WindowsKey{found->second, false};
    // The length check leaves the letter "f" to the letter branch, and the digit check accepts
    // nothing but a number after it. "f12" gives 0x70 + 12 - 1 = 0x7B.
    if (name.size() >= 2 && name[0] == 'f' && name.find_first_not_of("0123456789", 1) == std::string::npos)
        return WindowsKey{0x70 + std::stoi(name.substr(1)) - 1, false};
    // A longer name that got this far has no expectation; the caller reports it as a failure
    // instead of comparing against a made-up key.
    if (name.size() != 1)
        return std::nullopt;
    const char c = name[0];
    // A letter's virtual key is the code of its capital, so "a" gives 0x41; Shift stays off
    // because the names are lower case.
    if (c >= 'a' && c <= 'z')
        return WindowsKey{c - 'a' + 'A', false};
    // The US keyboard's symbol keys, unshifted and shifted, and the virtual key of each.
    const std::string plain = "`1234567890-=[]\\;',./";
    const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
    // Runs parallel to both strings above, so the order of all three must stay in step. "2" and
    // "@" both sit at index 2 and give the key '2', the latter with Shift.
    const int keys[] = {0xC0, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9', '0',
                        0xBD, 0xBB, 0xDB, 0xDD, 0xDC, 0xBA, 0xDE, 0xBC, 0xBE, 0xBF};
    if (const auto at = plain.find(c); at != std::string::npos)
        return WindowsKey{keys[at], false};
    if (const auto at = shifted.find(c); at != std::string::npos)
        return WindowsKey{keys[at], true};
    // A character that is neither a lower-case letter nor in either string has no expectation.
    return std::nullopt;
}

unsigned long expectedKeysym(const std::string &name)
{
    static const std::map<std::string, unsigned long> named = {
        {"tab", XK_Tab},          {"escape", XK_Escape},
        {"enter", XK_Return},     {"backspace", XK_BackSpace},
        {"delete", XK_Delete},    {"up", XK_Up},
        {"down", XK_Down},        {"left", XK_Left},
        {"right", XK_Right},      {"space", XK_space},
        {"home", XK_Home},        {"end", XK_End},
        {"pageup", XK_Prior},     {"pagedown", XK_Next},
        {"insert", XK_Insert},    {"printscreen", XK_Print},
        {"pause", XK_Pause},      {"capslock", XK_Caps_Lock},
        {"numlock", XK_Num_Lock}, {"scrolllock", XK_Scroll_Lock},
        {"plus", XK_KP_Add},      {"comma", XK_comma},
    };
    if (const auto found = named.find(name); found != named.end())
        return found->second;
    // The function keysyms are consecutive, so "f12" gives XK_F1 + 11, which is XK_F12.
    if (name.size() >= 2 && name[0] == 'f')
        return XK_F1 + std::stoul(name.substr(1)) - 1;
    // Printable ASCII keysyms are their code points.
    return name.size() == 1 ? static_cast<unsigned char>(name[0]) : 0;
}

// The names in these two tables must match the modifier list that expectPlans walks, since it
// looks them up with at(), which throws on a missing name.
const std::map<std::string, int> modifierKeys = {{"ctrl", 0x11}, {"shift", 0x10}, {"alt", 0x12}, {"win", 0x5B}};
const std::map<std::string, unsigned long> modifierKeysyms = {
    {"ctrl", XK_Control_L}, {"shift", XK_Shift_L}, {"alt", XK_Alt_L}, {"win", XK_Super_L}};

// Every Qt key that has a name, with it: printable ASCII and the whole block of special keys.
std::vector<std::pair<int, std::string>> namedKeys(KeyNameUse use)
{
    // Kept as pairs and not as a map by name, because several Qt keys share one: Return and Enter
    // are both "enter", Tab and Backtab both "tab".
    std::vector<std::pair<int, std::string>> keys;
    std::vector<int> candidates;
    for (int key = 0x20; key < 0x7F; ++key)
        candidates.push_back(key);
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
        candidates.push_back(key);
    // The ranges may include codes that have no name; those come back empty and drop out here, so
    // the list follows keyName without being kept by hand.
    for (const int key : candidates)
        if (std::string name = keyName(key, use); !name.empty())
            keys.emplace_back(key, std::move(name));
    return keys;
}

// Checks a planned hotkey: the modifiers (with shift added where a symbol needs it), then the
// key, on both backends.
void expectPlans(const std::string &text, const std::vector<std::string> &modifiers,
                 const std::optional<std::string> &key, const std::string &context)
{
    SCOPED_TRACE(context + " -> \"" + text + "\"");
    const WindowsChordPlan windows = planWindowsChord(text);
    // A failed ASSERT leaves just this helper, so the loops that call it go on to the next
    // combination.
    ASSERT_EQ(windows.outcome, ParsedChord<WindowsKeyStroke>::Outcome::chord) << windows.unsupportedName;
    std::vector<int> expectedDown;
    std::optional<WindowsKey> windowsKey;
    // No key means a chord of modifiers alone, for which just the modifiers are expected.
    if (key) {
        windowsKey = expectedWindowsKey(*key);
        ASSERT_TRUE(windowsKey.has_value()) << "no expectation for " << *key;
    }
    // Walks a fixed order, whatever order the modifiers were pressed in, and adds Shift once even
    // if it is both held and needed. Ctrl with "?" expects 0x11, 0x10, 0xBF.
    for (const char *modifier : {"ctrl", "shift", "alt", "win"}) {
        const bool held = std::find(modifiers.begin(), modifiers.end(), modifier) != modifiers.end();
        if (held || (std::string(modifier) == "shift" && windowsKey && windowsKey->shift))
            expectedDown.push_back(modifierKeys.at(modifier));
    }
    if (windowsKey)
        expectedDown.push_back(windowsKey->virtualKey);
    std::vector<int> down;
    std::vector<int> up;
    for (const WindowsKeyEvent &event : windows.events)
        (event.release ? up : down).push_back(event.virtualKey);
    EXPECT_EQ(down, expectedDown);
    // Keys must come up in the reverse order of going down: for Ctrl with "?" that is 0xBF, 0x10,
    // 0x11.
    EXPECT_EQ(up, std::vector<int>(expectedDown.rbegin(), expectedDown.rend()));

    const X11ChordPlan x11 = planX11Chord(text);
    ASSERT_EQ(x11.outcome, ParsedChord<std::string>::Outcome::chord) << x11.unsupportedName;
    // No Shift is added for a symbol here, unlike on Windows: the keysym already names the symbol
    // itself.
    std::vector<unsigned long> expectedKeysyms;
    for (const char *modifier : {"ctrl", "shift", "alt", "win"})
        if (std::find(modifiers.begin(), modifiers.end(), modifier) != modifiers.end())
            expectedKeysyms.push_back(modifierKeysyms.at(modifier));
    if (key)
        expectedKeysyms.push_back(expectedKeysym(*key));
    // The plan holds keysym names as text; resolving them through libX11 checks that each spelling
    // is one X11 knows, and not just the one this test expects.
    std::vector<unsigned long> keysyms;
    for (const std::string &name : x11.keysyms)
        keysyms.push_back(XStringToKeysym(name.c_str()));
    EXPECT_EQ(keysyms, expectedKeysyms);
}

TEST(KeyRoundTrip, EveryCapturedCombinationPlansOnBothBackends)
{
    const auto keys = namedKeys(KeyNameUse::hotkey);
    // Guards the loops below: with an empty or much shortened key list they would pass while
    // checking next to nothing.
    ASSERT_GT(keys.size(), 90u);
    const std::vector<int> modifierKeyCodes = {0, Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta};
    for (const auto &[qtKey, name] : keys) {
        for (const int modifierKey : modifierKeyCodes) {
            // A fresh capture for each pair, so no key from the previous combination is still
            // held. The text is read without releasing any key.
            KeyCombinationCapture capture("");
            std::vector<std::string> modifiers;
            if (modifierKey != 0) {
                capture.keyDown(keyName(modifierKey));
                modifiers.push_back(keyName(modifierKey));
            }
            capture.keyDown(name);
            // The key under test may itself be a modifier, which gives a chord without a main key.
            // Ctrl with Ctrl lists "ctrl" twice, which is harmless because expectPlans only asks
            // whether a name is present.
            const bool isModifier = isModifierName(name);
            if (isModifier)
                modifiers.push_back(name);
            expectPlans(capture.captured(), modifiers, isModifier ? std::nullopt : std::optional<std::string>(name),
                        "key " + std::to_string(qtKey));
        }
    }
}

TEST(KeyRoundTrip, EveryRecordedSequenceEntryPlansOnBothBackends)
{
    KeySequenceCapture capture("");
    capture.setRecording(true);
    std::vector<std::string> names;
    for (const auto &[qtKey, name] : namedKeys(KeyNameUse::sequence)) {
        // A modifier pressed alone makes no sequence entry, so expecting one would put the two
        // lists out of step.
        if (isModifierName(name))
            continue;
        names.push_back(name);
        capture.keyDown(name, false);
        // A sequence holds at most maxCapturedKeys entries and ignores further presses, so the
        // keys are checked in full batches and the capture is emptied between them.
        if (capture.entries().size() == std::size_t(maxCapturedKeys)) {
            // Read back the way the engine reads a stored sequence.
            const auto entries = splitKeySequence(capture.text(), std::size_t(maxCapturedKeys));
            ASSERT_EQ(entries, names);
            for (const std::string &entry : entries)
                expectPlans(entry, {}, entry, "sequence entry");
            // Both lists are emptied together; otherwise the next batch would be compared with
            // leftovers of this one.
            capture.clear();
            names.clear();
        }
    }
    // Checks the last batch, which did not fill up and so was not checked inside the loop.
    const auto entries = splitKeySequence(capture.text(), std::size_t(maxCapturedKeys));
    ASSERT_EQ(entries, names);
    for (const std::string &entry : entries)
        expectPlans(entry, {}, entry, "sequence entry");
    EXPECT_EQ(keyName(Qt::Key_Comma, KeyNameUse::sequence), "comma");
}

} // namespace
} // namespace bruneld
