#pragma once

// What the Win32 and X11 backends share: the table of named mouse operations, the volume and
// media key names and the pauses between presses. A backend supplies the primitives. Standard
// C++ only.

#include "platform/host/host_automation.h"

#include <chrono>
#include <functional>

namespace bruneld {

enum class VolumeKey { up, down, mute };
enum class MediaKey { playPause, next, previous, stop };

class HostAutomationBackend : public virtual HostInput
{
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    AutomationResult sendMouseAction(std::string_view operation, int amount = 1) override;
    AutomationResult sendVolumeAction(std::string_view direction, int count) override;
    AutomationResult sendMediaAction(std::string_view operation) override;

protected:
    // A test's backend replaces the real wait (a sleep on the calling thread) to record the pauses.
    void setPause(Pause pause) { m_pause = std::move(pause); }
    virtual AutomationResult pressVolumeKey(VolumeKey key) = 0;
    virtual AutomationResult pressMediaKey(MediaKey key) = 0;
    void pause(std::chrono::milliseconds duration) const;

private:
    Pause m_pause;
    // Flipped by every "smartZoom"; one per backend, and the host keeps one backend for the run.
    bool m_smartZoomOn = false;
};

} // namespace bruneld
