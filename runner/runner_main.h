#pragma once

namespace bruneld {

// The program as the user starts it: the process set-up of the platform, then the app's start-up
// inside the runner's window, with the notification icon for the host role.
int runnerMain(int argc, char **argv);

} // namespace bruneld
