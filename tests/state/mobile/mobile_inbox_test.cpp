// The host's messages in arrival order: a profile sync read on a worker holds back the messages
// after it, a failing handler drops one message only, and a cleared inbox delivers nothing more.

#include "state/mobile/mobile_inbox.h"

#include "shared/runtime/timer_source.h"

#include "state/mobile/mobile_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace bruneld::test {
namespace {

// Pushes hand-made messages into an inbox and checks the order in which they come out. The
// fixture's handler turns each item it accepts into one string in handled, with the first
// profile's id or "unread" added for a profile sync, so order and reading result are compared in
// one go. Two tests hold the worker with a WorkerPoolBlock so that a sync stays unread while more
// is pushed; after the release, delivery needs the event loop, hence the waits.
std::shared_ptr<const DataChannelMessage> message(DataMessageType type, Json body = Json::object())
{
    return std::make_shared<const DataChannelMessage>(DataChannelMessage{.type = type, .data = std::move(body)});
}

Json syncBody(const std::string &id)
{
    return Json{{"profiles", Json::array({Json{{"id", id}, {"name", "Profile " + id}, {"actions", Json::array()}}})}};
}

class MobileInboxTest : public ::testing::Test
{
protected:
    MobileInboxTest()
        : inbox(timers, [this](MobileInbox::Item &item) {
            // Thrown before anything is added to handled, so a failed item leaves no entry behind.
            if (item.type == DataMessageType::actionResult && item.message->data.value("fail", false))
                throw std::runtime_error("bad body");
            std::string seen(name(item.type));
            if (item.profileSync) {
                // front() needs at least one profile, which syncBody supplies.
                if (const auto *body = std::get_if<ProfileSyncBody>(&*item.profileSync))
                    seen += ":" + (*body->profiles).front()->id;
                else
                    seen += ":unread";
            }
            handled.push_back(seen);
        })
    {
    }

    LogCapture log;
    ManualTimerSource timers;
    std::vector<std::string> handled;
    // Last member, so it is built after the timers and the handled list its handler writes to, and
    // destroyed before them.
    MobileInbox inbox;
};

TEST_F(MobileInboxTest, MessagesAfterAProfileSyncWaitForItsReading)
{
    WorkerPoolBlock block; // holds the worker, so the sync cannot be read yet
    inbox.push(message(DataMessageType::profileSync, syncBody("a")));
    inbox.push(message(DataMessageType::actionResult));
    inbox.push(message(DataMessageType::timerSync));
    EXPECT_TRUE(handled.empty());
    block.release();
    ASSERT_TRUE(waitUntil([&] { return handled.size() == 3; }));
    EXPECT_EQ(handled, (std::vector<std::string>{"profileSync:a", "actionResult", "timerSync"}));

    // Nothing waits: delivered at once.
    inbox.push(message(DataMessageType::timerSync));
    EXPECT_EQ(handled.size(), 4u);
}

TEST_F(MobileInboxTest, AFailingMessageIsDroppedAloneAndAnUnreadSyncStillTakesItsTurn)
{
    inbox.push(message(DataMessageType::actionResult, Json{{"fail", true}}));
    inbox.push(message(DataMessageType::profileSync, Json{{"profiles", "no list"}}));
    inbox.push(message(DataMessageType::actionResult));
    // Two, not three: the first message threw and left no entry.
    ASSERT_TRUE(waitUntil([&] { return handled.size() == 2; }));
    EXPECT_EQ(handled, (std::vector<std::string>{"profileSync:unread", "actionResult"}));
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string &line) {
        return line.find("Dropped") != std::string::npos && line.find("bad body") != std::string::npos;
    }));
}

TEST_F(MobileInboxTest, ClearedMessagesAreNeverDelivered)
{
    WorkerPoolBlock block;
    inbox.push(message(DataMessageType::profileSync, syncBody("a")));
    inbox.push(message(DataMessageType::actionResult));
    // The reading of "a" is still held here, so its result can only come after the clear and has
    // to be discarded.
    inbox.clear();
    block.release();
    inbox.push(message(DataMessageType::profileSync, syncBody("b")));
    ASSERT_TRUE(waitUntil([&] { return !handled.empty(); }));
    // One more pass gives a late result of "a" the chance to show up before the exact comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, (std::vector<std::string>{"profileSync:b"}));
}

} // namespace
} // namespace bruneld::test
