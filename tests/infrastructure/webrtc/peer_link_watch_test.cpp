/*
 * Feeds sequences of link states to the watch and compares the reasons it reports with the
 * expected ones. Time is moved by hand through the timer source, so a grace period of 15 s passes
 * without waiting. Each row has its own timers and watch, and nothing carries over between rows.
 */
#include "infrastructure/webrtc/peer_link_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using State = PeerLinkState;

TEST(PeerLinkWatchTest, ReportsAFailedOrLongDisconnectedLinkOnce)
{
    // The time passes after the state is reported, so a row's last duration is still part of what
    // is tested.
    struct Step
    {
        State state;
        std::chrono::milliseconds after;
    };
    struct Row
    {
        const char *name;
        std::vector<Step> steps;
        std::vector<std::string> reports;
    };
    const std::string silent = "no answer from the peer for 15 s";
    // The grace runs from the first disconnect of an unbroken silence. Reporting it again after 10
    // s does not restart it: 10 s and 5 s make 15 s, and the report comes. With a connected state
    // between two silences of 10 s, neither reaches 15 s. A failure is reported without any grace
    // and ends the matter, and after a close even a failure stays silent.
    const Row rows[] = {
        {"connected stays", {{State::connected, 10min}}, {}},
        {"failed", {{State::connected, 1s}, {State::failed, 0s}}, {"ICE connection failed"}},
        {"disconnected for the grace", {{State::connected, 0s}, {State::disconnected, 15s}}, {silent}},
        {"disconnected just short of it", {{State::connected, 0s}, {State::disconnected, 14999ms}}, {}},
        {"back within the grace", {{State::disconnected, 10s}, {State::connected, 10s}}, {}},
        {"a second silence has its own grace",
         {{State::disconnected, 10s}, {State::connected, 1s}, {State::disconnected, 10s}},
         {}},
        {"disconnected then failed: once",
         {{State::disconnected, 5s}, {State::failed, 30s}},
         {"ICE connection failed"}},
        {"disconnected again is no new grace", {{State::disconnected, 10s}, {State::disconnected, 5s}}, {silent}},
        {"closed by our side", {{State::disconnected, 1s}, {State::closed, 1min}, {State::failed, 0s}}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ManualTimerSource timers;
        std::vector<std::string> reports;
        // The callback appends instead of setting a flag, so a reason reported twice would make
        // the lists differ.
        PeerLinkWatch watch(timers, [&](const std::string &reason) { reports.push_back(reason); });
        for (const Step &step : row.steps) {
            watch.update(step.state);
            timers.advance(step.after);
        }
        EXPECT_EQ(reports, row.reports);
    }
}

} // namespace
} // namespace bruneld::test
