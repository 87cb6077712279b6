/*
 * Checks how the X11 backend brings a window to the front when no real window manager runs on the
 * display. The fixture starts two helper windows and a fresh backend for each test. One test reads
 * the server's input focus directly; the others put a scripted window manager in between and
 * compare the backend's answer with the number of activation requests it received.
 */
#include "fake_window_manager.h"
#include "helper_window.h"
#include "observer_window.h"
#include "platform/x11/x11_host_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using Answer = testing::FakeWindowManager::Answer;
using ::testing::HasSubstr;

// The backend's time limit for the window manager's notice.
constexpr auto focusTimeLimit = 1s;

// Two helper windows on a display without a window manager: the server maps them itself.
class NoWindowManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps the folders of test programs running at the same time apart.
        folder = std::filesystem::temp_directory_path() / ("bruneld-x11-unmanaged-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        alpha = testing::startHelperWindow(folder, "bruneld-alpha", "Alpha notes");
        beta = testing::startHelperWindow(folder, "bruneld-beta", "Beta report");
        ASSERT_NE(alpha.window, 0u);
        ASSERT_NE(beta.window, 0u);
        input = createX11HostInput();
        ASSERT_NE(input, nullptr);
    }

    void TearDown() override
    {
        // Runs even when an assertion in SetUp failed, so either helper may not have started. Both
        // are stopped before the folder they were given is removed.
        testing::stopHelperWindow(alpha);
        testing::stopHelperWindow(beta);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    testing::HelperWindow alpha;
    testing::HelperWindow beta;
    std::unique_ptr<HostInput> input;
};

TEST_F(NoWindowManager, TheServerFocusesTheWindowItself)
{
    const auto first = input->focusApplication("bruneld-alpha", "");
    ASSERT_TRUE(first) << first.error;
    EXPECT_EQ(testing::inputFocus(), alpha.window);
    // Matches "Beta report" although the case differs; the empty process name leaves the title as
    // the only criterion.
    const auto second = input->focusApplication("", "beta REPORT");
    ASSERT_TRUE(second) << second.error;
    EXPECT_EQ(testing::inputFocus(), beta.window);
    EXPECT_FALSE(input->focusApplication("bruneld-gamma", ""));
}

TEST_F(NoWindowManager, FocusEndsWithTheWindowManagersNoticeOrTheTimeLimit)
{
    struct Row
    {
        const char *name;
        Answer answer;
        bool focused;
    };
    const Row rows[] = {
        {"names the window", Answer::withTheWindow, true},
        {"names another window first", Answer::otherWindowFirst, true},
        {"never answers", Answer::never, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one row, so each row starts with beta active and a request count of its own.
        testing::FakeWindowManager manager({alpha.window, beta.window}, beta.window, row.answer);
        ASSERT_TRUE(manager.started());
        const auto started = std::chrono::steady_clock::now();
        const auto result = input->focusApplication("bruneld-alpha", "");
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result.ok, row.focused) << result.error;
        // Holds for the silent manager too: the backend waits out the limit without asking again.
        EXPECT_EQ(manager.activationRequests(), 1);
        if (!row.focused) {
            EXPECT_THAT(result.error, HasSubstr("did not come to the foreground"));
            // It gave the window manager the whole limit, and no more than a hang's worth.
            EXPECT_GE(elapsed, focusTimeLimit - 50ms);
            // With the limit at 1 s, 950 ms up to just under 6 s passes.
            EXPECT_LT(elapsed, focusTimeLimit + 5s);
        }
    }
}

TEST_F(NoWindowManager, TargetAlreadyActiveIsNotAskedFor)
{
    // Alpha is already active and this manager never answers, so a backend that asked anyway would
    // run into the time limit and fail.
    testing::FakeWindowManager manager({alpha.window, beta.window}, alpha.window, Answer::never);
    ASSERT_TRUE(manager.started());
    const auto result = input->focusApplication("", "alpha");
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(manager.activationRequests(), 0);
}

} // namespace
} // namespace bruneld
