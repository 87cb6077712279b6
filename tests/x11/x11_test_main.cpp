#include "observer_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

int main(int argc, char **argv)
{
    // The observer reads on its own thread and connection.
    XInitThreads();
    // These programs run many tests under one time limit: when it kills one, the lines written so
    // far name the test that hung (a pipe's buffer would be lost with the process).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::testing::InitGoogleMock(&argc, argv);
    // The automation worker's results come back through the event loop.
    QCoreApplication application(argc, argv);
    // The run without a window manager says so; every other run needs one.
    const bool unmanaged = std::getenv("BRUNELD_X11_NO_WINDOW_MANAGER") != nullptr;
    if (!unmanaged && !bruneld::testing::waitForWindowManager(10000)) {
        std::fprintf(stderr, "no window manager came up on the display\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
