#include "observer_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <X11/Xlib.h>

int main(int argc, char **argv)
{
    // The observer reads on its own thread and connection.
    XInitThreads();
    ::testing::InitGoogleMock(&argc, argv);
    if (!bruneld::testing::waitForWindowManager(10000)) {
        std::fprintf(stderr, "no window manager came up on the display\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
