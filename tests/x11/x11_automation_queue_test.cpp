/*
 * Drives a focus change and a key press through AutomationQueue's worker and checks the outcome
 * from the test's thread. A helper window in its own process is the target, and runTask waits up
 * to ten seconds for each result. activeWindow() then asks the X server directly, so the focus
 * check does not rest on the adapter's own answer.
 */
#include "../platform/host/process_host_automation_adapter_parts.h"
#include "../support/run_task.h"
#include "helper_window.h"
#include "observer_window.h"
#include "platform/host/automation_queue.h"
#include "platform/host/process_host_automation_adapter.h"
#include "platform/x11/x11_host_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

// The host's own arrangement: the X11 backend behind the adapter, its input calls on the
// automation worker, the results awaited here.
TEST(X11AutomationWorker, FocusesAndPressesFromItsOwnThread)
{
    // The process id keeps the folders of test programs running at the same time apart.
    const auto folder = std::filesystem::temp_directory_path() / ("bruneld-x11-worker-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto alpha = testing::startHelperWindow(folder, "bruneld-alpha", "Alpha notes");
    ASSERT_NE(alpha.window, 0u);
    ProcessHostAutomationAdapter adapter(createX11HostInput());
    ASSERT_TRUE(ProcessHostAutomationAdapterParts::hasInput(adapter));
    {
        // The inner scope destroys the queue before the adapter it uses and before the target
        // window is stopped.
        AutomationQueue queue(adapter, AutomationQueue::Thread::worker);
        // Starts as a failure so that the loop makes its first attempt.
        auto focused = AutomationResult::failure("not tried");
        // Openbox lists the window once it manages it.
        for (int attempt = 0; attempt < 20 && !focused; ++attempt) {
            focused = test::runTask(queue.focusApplication("bruneld-alpha", ""), 10s);
            if (!focused)
                std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(focused) << focused.error;
        EXPECT_EQ(testing::activeWindow(), alpha.window);
        const auto pressed = test::runTask(queue.sendKeystroke("ctrl+z"), 10s);
        EXPECT_TRUE(pressed) << pressed.error;
        // This time the name is empty and "alpha", a lower-case part of the title "Alpha notes",
        // has to find the window.
        const auto again = test::runTask(queue.focusApplication("", "alpha"), 10s);
        EXPECT_TRUE(again) << again.error;
    }
    testing::stopHelperWindow(alpha);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace bruneld
