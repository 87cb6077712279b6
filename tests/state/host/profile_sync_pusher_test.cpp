/*
 * Checks when, where and in what order a pusher hands encoded profile messages to the caller's
 * callback. Without a worker the callback runs inside push. With one, requests are encoded
 * elsewhere and delivered on the GUI thread, so nothing arrives until the test lets the event loop
 * run. Waiting requests may be overtaken by newer ones, and destroying the pusher drops what is
 * still undelivered.
 */
#include "state/host/profile_sync_pusher.h"

#include "infrastructure/signaling/envelope.h"
#include "state/host/profile_sync_body.h"
#include "support/build_speed.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <string>
#include <vector>

namespace bruneld {

// The tests' way to the pusher's worker and its count of overtaken requests.
struct ProfileSyncPusherParts
{
    static bool usesWorker(const ProfileSyncPusher &pusher) { return pusher.usesWorker(); }
    static std::int64_t skipped(const ProfileSyncPusher &pusher) { return pusher.skipped(); }
};

namespace {

ProfileBundle bundleNamed(const std::string &name, int actions = 1)
{
    Profile profile{.id = "p", .name = name};
    for (int i = 0; i < actions; ++i) {
        ActionDefinition action;
        action.id = "a" + std::to_string(i);
        action.label = "Action " + std::to_string(i);
        profile.actions.push_back(action);
    }
    return ProfileBundle{.version = 1, .activeProfileId = "p", .profiles = {profile}};
}

// Reads the name back out of the encoded message, which tells the tests which request a delivered
// text came from.
std::string nameIn(const std::string &text)
{
    return DataChannelMessage::decode(text).data["profiles"][0]["name"].get<std::string>();
}

TEST(ProfileSyncPusher, WithoutAWorkerDeliversInsidePush)
{
    ProfileSyncPusher pusher;
    std::vector<std::string> texts;
    pusher.push(bundleNamed("one"), 42, "connected", fromEpochMs(5),
                [&](EncodedText text) { texts.push_back(text.joined()); });
    // A fatal check, because the next one reads the first element.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0],
              (DataChannelMessage{.type = DataMessageType::profileSync,
                                  .data = buildProfileSyncBody(bundleNamed("one"), 42, "connected", fromEpochMs(5))}
                   .encode()));
}

TEST(ProfileSyncPusher, WorkerDeliversOnTheGuiThreadInOrderAndTheLatestWins)
{
    ProfileSyncPusher pusher(ProfileSyncPusher::Thread::worker);
    ASSERT_TRUE(ProfileSyncPusherParts::usesWorker(pusher));
    std::vector<std::string> names;
    bool onGuiThread = true;
    const auto deliver = [&](EncodedText text) {
        // Once false, the flag stays false, so one delivery on a wrong thread is enough to fail
        // the check at the end.
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        names.push_back(nameIn(text.joined()));
    };
    // A large first request keeps the worker busy while the others queue behind it (and its
    // decoding here is most of the test's time).
    pusher.push(bundleNamed("first", test::workForThisBuild(50000)), 42, "connected", fromEpochMs(1), deliver);
    // Gives the worker time to take up the first request. Sleeping runs no event loop, so no
    // delivery can slip in before the emptiness check below.
    QThread::msleep(100);
    for (int i = 0; i < 20; ++i)
        pusher.push(bundleNamed("edit " + std::to_string(i)), 43 + i, "profileUpdated", fromEpochMs(2), deliver);
    EXPECT_TRUE(names.empty()) << "nothing is delivered inside push";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !names.empty() && names.back() == "edit 19"; }, test::forThisBuild(20000)));
    // A request asked after the last one is delivered after all it asked: nothing came in between.
    pusher.push(bundleNamed("later"), 99, "profileUpdated", fromEpochMs(3), deliver);
    ASSERT_TRUE(QTest::qWaitFor([&] { return names.back() == "later"; }, test::forThisBuild(20000)));
    // "later" is not among the 21 requests counted below, and it has no number for the order check
    // to parse.
    names.pop_back();
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(names.back(), "edit 19") << "the newest state arrives last";
    // Each of the 21 requests, the first and twenty edits, is either delivered or counted as
    // skipped. At least 19 skips leave two deliveries at most, typically "first" and "edit 19".
    EXPECT_EQ(static_cast<std::int64_t>(names.size()) + ProfileSyncPusherParts::skipped(pusher), 21);
    EXPECT_GE(ProfileSyncPusherParts::skipped(pusher), 19) << "requests queued behind a running one are overtaken";
    // "edit 7" gives 7, and "first" gives -1 to sort before "edit 0".
    const auto order = [](const std::string &name) { return name == "first" ? -1 : std::stoi(name.substr(5)); };
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(order(names[i - 1]), order(names[i])) << "in the order asked";
}

TEST(ProfileSyncPusher, NothingArrivesAfterDestruction)
{
    // Declared outside the inner block, so the counter outlives the pusher whose callbacks refer
    // to it.
    int delivered = 0;
    {
        ProfileSyncPusher pusher(ProfileSyncPusher::Thread::worker);
        for (int i = 0; i < 5; ++i)
            pusher.push(bundleNamed("n", 5000), 42, "connected", fromEpochMs(1), [&](EncodedText) { ++delivered; });
    }
    // What the first one had left on its way would arrive before the delivery of a later one.
    ProfileSyncPusher later(ProfileSyncPusher::Thread::worker);
    bool laterDelivered = false;
    later.push(bundleNamed("later"), 43, "connected", fromEpochMs(2), [&](EncodedText) { laterDelivered = true; });
    // This wait runs the event loop for the first time in the test, so a delivery left over from
    // the destroyed pusher would get its chance to run here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterDelivered; }, test::forThisBuild(20000)));
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace bruneld
