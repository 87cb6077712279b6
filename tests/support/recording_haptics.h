/*
 * Writes each haptic request as text into one list, in call order, so a test can compare a whole
 * sequence of effects at once.
 */
#pragma once

#include "platform/phone/haptics.h"

#include <string>
#include <vector>

namespace bruneld::test {

// Records every request as one line: "vibrate 15 255", "pattern 0,30,50 / 0,64,128",
// "selection", "medium", "heavy".
class RecordingHaptics final : public Haptics
{
public:
    // Only the answer of hasVibrator depends on this; requests are recorded even when it is false.
    bool vibrator = true;
    std::vector<std::string> calls;

    bool hasVibrator() const override { return vibrator; }
    void vibrate(std::chrono::milliseconds duration, int amplitude) override
    {
        calls.push_back("vibrate " + std::to_string(duration.count()) + " " + std::to_string(amplitude));
    }
    void vibratePattern(const std::vector<int> &timingsMs, const std::vector<int> &intensities) override
    {
        std::string line = "pattern " + joined(timingsMs);
        // Without intensities the slash is left out too: timings 0, 30 and 50 alone give "pattern
        // 0,30,50".
        if (!intensities.empty())
            line += " / " + joined(intensities);
        calls.push_back(line);
    }
    void selectionClick() override { calls.push_back("selection"); }
    void mediumImpact() override { calls.push_back("medium"); }
    void heavyImpact() override { calls.push_back("heavy"); }

private:
    // The comma is put before every value but the first, so an empty list gives an empty string.
    static std::string joined(const std::vector<int> &values)
    {
        std::string text;
        for (int value : values)
            text += (text.empty() ? "" : ",") + std::to_string(value);
        return text;
    }
};

} // namespace bruneld::test
