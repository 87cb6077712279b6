#pragma once

// A titled top-level window of its own process (the focus-window program copied under a name of
// the test's choosing), for the focus tests. Xlib-free.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bruneld::testing {

struct HelperWindow
{
    pid_t pid = 0;
    unsigned long window = 0; // 0 when it did not start
};

// Copies the program into `folder` as `name` and starts it; returns once its window is mapped.
HelperWindow startHelperWindow(const std::filesystem::path &folder, const std::string &name, const std::string &title,
                               const std::vector<std::string> &options = {});
void stopHelperWindow(HelperWindow &helper);

} // namespace bruneld::testing
