/*
 * Turns named key events into stored text, either one combination joined by "+" or a sequence
 * joined by ",". For a combination, the keys now held are tracked apart from the captured text:
 * each accepted press recomposes the text from them, while a release only shortens the held list.
 * The repeat filter sits in front and tells its caller whether a press is new. A sequence keeps no
 * held keys and simply appends names while recording.
 */
#include "features/host/presentation/action_editor/key_capture/key_capture_state.h"

#include "domain/json_values.h"
#include "features/host/presentation/action_editor/key_capture/key_names.h"

#include <algorithm>
#include <array>

namespace bruneld {

namespace {

std::string join(const std::vector<std::string> &names, char separator)
{
    std::string text;
    for (const std::string &name : names) {
        if (!text.empty())
            text += separator;
        text += name;
    }
    return text;
}

bool holds(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isLockName(std::string_view name)
{
    return name == "numlock" || name == "capslock" || name == "scrolllock";
}

} // namespace

std::string composeCombination(const std::vector<std::string> &held)
{
    // The fixed order makes the text independent of press order: shift, then ctrl, then a gives
    // "ctrl+shift+a".
    constexpr std::array<std::string_view, 4> modifierOrder = {"ctrl", "shift", "alt", "win"};
    // A lock key held with another key is no part of the combination: X presses Num Lock around
    // a keypad key, and keypad 1 recorded as "numlock+1". With modifiers only it is the key.
    const bool withOthers = std::any_of(held.begin(), held.end(), [](const std::string &name) {
        // So "numlock" and "1" give "1", while "ctrl" and "numlock" give "ctrl+numlock".
        return !name.empty() && !isLockName(name) && !isModifierName(name);
    });
    std::vector<std::string> names;
    for (const std::string_view modifier : modifierOrder) {
        if (holds(held, std::string(modifier)))
            names.emplace_back(modifier);
    }
    for (const std::string &name : held) {
        // Two held keys can share a name, such as Return and the keypad's Enter, and the name is
        // added once.
        if (!name.empty() && !isModifierName(name) && !holds(names, name) && !(withOthers && isLockName(name)))
            names.push_back(name);
    }
    return join(names, '+');
}

int capturedCount(std::string_view text)
{
    int count = 0;
    std::size_t start = 0;
    // A missing "+" makes the end of the text the end of the part, and the next start then lies
    // past it and stops the loop. "ctrl+a" has size 6: the parts start at 0 and 5, and start 7
    // ends it with 2.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('+', start), text.size());
        if (!trimmed(text.substr(start, end - start)).empty())
            ++count;
        start = end + 1;
    }
    return count;
}

namespace {

bool sameKey(const KeyCombinationCapture::HeldKey &held, const std::string &name, std::uint32_t native)
{
    // A known code decides alone, even when the name has changed. Without one, only a key held
    // without a code can match, by its name.
    return native != 0 ? held.native == native : held.native == 0 && held.name == name;
}

std::vector<std::string> namesOf(const std::vector<KeyCombinationCapture::HeldKey> &held)
{
    std::vector<std::string> names;
    names.reserve(held.size());
    for (const auto &key : held)
        names.push_back(key.name);
    return names;
}

} // namespace

bool KeyRepeatFilter::press(std::uint32_t native, std::uint64_t time, bool flagged)
{
    if (native == 0)
        return flagged;
    const bool held = std::find(m_held.begin(), m_held.end(), native) != m_held.end();
    // For example, code 38 released at time 5000 leaves the held list, but its press at 5000 still
    // counts as a repeat. Time 0 means unknown and never pairs.
    const bool pairedWithRelease = time != 0 && native == m_releasedNative && time == m_releasedAt;
    if (!held)
        m_held.push_back(native);
    return flagged || held || pairedWithRelease;
}

void KeyRepeatFilter::release(std::uint32_t native, std::uint64_t time, bool flagged)
{
    // A flagged release comes from the keyboard repeating, so the key is still down and must stay
    // in the list.
    if (native == 0 || flagged)
        return;
    std::erase(m_held, native);
    m_releasedNative = native;
    m_releasedAt = time;
}

void KeyCombinationCapture::keyDown(const std::string &name, std::uint32_t native, bool isRepeat)
{
    if (name.empty())
        return;
    const bool isHeld =
        std::any_of(m_held.begin(), m_held.end(), [&](const HeldKey &key) { return sameKey(key, name, native); });
    if (isRepeat) {
        // Held on after a release that was the repeat's own: it is still down.
        if (!isHeld)
            m_held.push_back({native, name});
        return;
    }
    if (!isHeld) {
        // The limit is tested on a composed copy, so a second key with a name already held adds
        // nothing to the count. A refused key is not held either, and its release then finds
        // nothing to remove.
        std::vector<std::string> candidate = namesOf(m_held);
        candidate.push_back(name);
        if (capturedCount(composeCombination(candidate)) > maxCapturedKeys)
            return;
        m_held.push_back({native, name});
    }
    // Only keys still down enter the text. Ctrl and c pressed and let go leave "ctrl+c"; pressing
    // a afterwards replaces it with "a".
    std::string text = composeCombination(namesOf(m_held));
    if (!text.empty())
        m_captured = std::move(text);
}

void KeyCombinationCapture::keyUp(const std::string &name, std::uint32_t native)
{
    std::erase_if(m_held, [&](const HeldKey &key) { return sameKey(key, name, native); });
}

KeySequenceCapture::KeySequenceCapture(std::string_view initial)
{
    std::size_t start = 0;
    // Parts beyond the limit are dropped. "up, ,a" gives the two entries "up" and "a".
    while (start <= initial.size() && int(m_entries.size()) < maxCapturedKeys) {
        const std::size_t end = std::min(initial.find(',', start), initial.size());
        std::string part = trimmed(initial.substr(start, end - start));
        if (!part.empty())
            m_entries.push_back(std::move(part));
        start = end + 1;
    }
}

void KeySequenceCapture::keyDown(const std::string &name, bool isRepeat)
{
    if (!m_recording || isRepeat || name.empty() || isModifierName(name))
        return;
    if (int(m_entries.size()) < maxCapturedKeys)
        m_entries.push_back(name);
}

void KeySequenceCapture::removeAt(int index)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < int(m_entries.size()))
        m_entries.erase(m_entries.begin() + index);
}

std::string KeySequenceCapture::text() const
{
    return join(m_entries, ',');
}

} // namespace bruneld
