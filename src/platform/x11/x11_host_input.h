#pragma once

// The X11 input backend: keys, text and the pointer through XTest (libxdo), window focus
// through EWMH. This header includes no X11 header.

#include "platform/host/host_automation.h"

#include <memory>

namespace bruneld {

// Null when no X display can be opened or it lacks the XTest extension. displayName null:
// $DISPLAY.
std::unique_ptr<HostInput> createX11HostInput(const char *displayName = nullptr);

} // namespace bruneld
