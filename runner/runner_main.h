#pragma once

#include "main.h"

namespace bruneld {

// The program as the user starts it: the process set-up of the platform, then the app's start-up
// inside the runner's window, with the notification icon for the host role.
// A test build may put device services of its own in place of the platform's.
int runnerMain(int argc, char **argv, const AppDeviceFactories &devices = {});

} // namespace bruneld
