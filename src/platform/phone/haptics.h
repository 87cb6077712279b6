#pragma once

#include <chrono>
#include <vector>

namespace bruneld {

// Touch feedback. Callers never wait for it; a device without a vibrator ignores the vibrations
// but may still give the impacts its system offers.
class Haptics
{
public:
    virtual ~Haptics() = default;

    virtual bool hasVibrator() const = 0;
    // amplitude 1..255
    virtual void vibrate(std::chrono::milliseconds duration, int amplitude) = 0;
    // Alternating pause and vibration times in ms, beginning with a pause; intensities (0..255,
    // one per entry) may be empty for the device's default strength.
    virtual void vibratePattern(const std::vector<int> &timingsMs, const std::vector<int> &intensities) = 0;
    virtual void selectionClick() = 0;
    virtual void mediumImpact() = 0;
    virtual void heavyImpact() = 0;
};

// A PC has nothing to vibrate.
class PcHaptics final : public Haptics
{
public:
    bool hasVibrator() const override { return false; }
    void vibrate(std::chrono::milliseconds, int) override {}
    void vibratePattern(const std::vector<int> &, const std::vector<int> &) override {}
    void selectionClick() override {}
    void mediumImpact() override {}
    void heavyImpact() override {}
};

} // namespace bruneld
