#pragma once

// What the two capture dialogs record, without their widgets: a key combination from the keys
// held down, and a series of single key presses. Keys arrive by name (key_names.h), so left and
// right modifiers, or Tab and Backtab, are one held key.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

inline constexpr int maxCapturedKeys = 32;

// Modifiers first (ctrl, shift, alt, win), then the other names in press order, each once,
// joined by "+".
std::string composeCombination(const std::vector<std::string> &held);
// The names in a hotkey text: 0 when blank, else the parts between "+" that are not blank.
int capturedCount(std::string_view text);

// Tells a key's first press from the keyboard repeating it while it is held. Qt flags a repeat
// only when it sees it coming: on X11 a repeat arrives as a release and a press with the same
// time, and when the press is not yet in Qt's queue both come unflagged. So a press also counts
// as a repeat while its key is held (by its native code), and when it has the time of that key's
// last release. Events without a native code or time (made by a program) rely on the flag.
class KeyRepeatFilter
{
public:
    // True when this press repeats a held key.
    bool press(std::uint32_t native, std::uint64_t time, bool flagged);
    void release(std::uint32_t native, std::uint64_t time, bool flagged);

private:
    std::vector<std::uint32_t> m_held;
    std::uint32_t m_releasedNative = 0;
    std::uint64_t m_releasedAt = 0;
};

class KeyCombinationCapture
{
public:
    // A held key: `native` is the keyboard's own code for it (0 when unknown, then the name says
    // which key it is). Its name can change while it is held: shift+1 is pressed as "!" and, with
    // shift let go first, released as "1".
    struct HeldKey
    {
        std::uint32_t native = 0;
        std::string name;
    };

    explicit KeyCombinationCapture(std::string initial) : m_captured(std::move(initial)) {}

    // A first press. A new key that would make more than 32 names is ignored. A repeat changes
    // nothing: with the modifiers let go first, the key repeating alone keeps the combination.
    void keyDown(const std::string &name, std::uint32_t native = 0, bool isRepeat = false);
    // The key pressed with the same native code leaves, whatever its name is now.
    void keyUp(const std::string &name, std::uint32_t native = 0);
    // Empties the text; the held keys stay held.
    void clear() { m_captured.clear(); }

    const std::string &captured() const { return m_captured; }

private:
    // The tests' reach into what no owner of it calls.
    friend struct KeyCombinationCaptureParts;

    const std::vector<HeldKey> &held() const { return m_held; }

    std::string m_captured;
    std::vector<HeldKey> m_held;
};

class KeySequenceCapture
{
public:
    // The stored text split at ",", trimmed, blanks dropped, the first 32 kept.
    explicit KeySequenceCapture(std::string_view initial);

    void setRecording(bool recording) { m_recording = recording; }
    bool recording() const { return m_recording; }
    // Only first presses while recording count; modifiers alone are never entries.
    void keyDown(const std::string &name, bool isRepeat);
    void removeAt(int index);
    void clear() { m_entries.clear(); }

    const std::vector<std::string> &entries() const { return m_entries; }
    // The entries joined by ",".
    std::string text() const;

private:
    bool m_recording = false;
    std::vector<std::string> m_entries;
};

} // namespace bruneld
