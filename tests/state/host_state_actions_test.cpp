// The host screens run actions and read timers through the host state, as the phone's requests do.

#include "state/engine/action_errors.h"
#include "state/host_state_fixture.h"

#include <gmock/gmock.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST_F(HostStateTest, TheHostScreensRunActionsByIdAndReadTheirTimers)
{
    startHosting();
    EXPECT_EQ(runTask(host->executeActionById("act-ps-001", std::string("prof-004"))), "Executed: 元に戻す");
    EXPECT_THAT(automation.lines(), ElementsAre("focusApplication(Photoshop.exe, Photoshop)", "sendKeystroke(ctrl+z)"));
    // Either lookup can fail alone: here a known action under an unknown profile, on the next line
    // an unknown action in a known profile.
    EXPECT_THROW(runTask(host->executeActionById("act-ps-001", std::string("no-such-profile"))), ActionError);
    EXPECT_THROW(runTask(host->executeActionById("no-such-action", std::string("prof-004"))), ActionError);

    const ActionDefinition timer{
        .id = "tea", .label = "Tea", .kind = ActionKind::timer, .payload = Json{{"duration", 90}}};
    const Profile profile{.id = "prof-timer", .name = "Timers", .actions = {timer}};
    runTask(host->addProfile(profile));
    // Nothing has started the timer yet, so there is no runtime to report; the payload appears
    // once the action has run.
    EXPECT_FALSE(host->timerRuntimePayloadForAction(timer, profile));
    runTask(host->executeActionById("tea", std::string("prof-timer")));
    timers.advance(1s);
    // The manual clock moved by exactly one second, so the 90-second timer has 90 - 1 = 89 left.
    // The defaults below, -1 and false, differ from the expected values, so a missing key fails.
    const std::optional<Json> runtime = host->timerRuntimePayloadForAction(timer, profile);
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->value("runtimeRemainingSeconds", -1), 89);
    EXPECT_EQ(runtime->value("runtimeIsRunning", false), true);
}

} // namespace
} // namespace bruneld::test
