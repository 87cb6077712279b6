#pragma once

namespace bruneld {

// The application entry: prepares Qt, runs the start-up sequence of the role, then the event loop.
int appMain(int argc, char **argv);

} // namespace bruneld
