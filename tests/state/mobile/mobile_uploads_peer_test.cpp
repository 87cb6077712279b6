// The phone's uploads over a scripted peer: refusal while not connected, the chunked messages,
// the host's final status, a channel lost midway, the confirmation timeout and the session end.

#include "state/mobile/mobile_uploads.h"

#include "shared/runtime/detached_task.h"
#include "shared/runtime/timer_source.h"

#include "state/mobile/mobile_fixture.h"
#include "state/mobile/scripted_peer.h"
#include "state/mobile/upload_recorder.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// Runs MobileUploads alone against a scripted peer and a manual clock, so that a lost channel or a
// passed time limit happens exactly when a test asks for it. start() launches an upload in the
// background; its messages collect in peer->sent, and its progress and result land in an Upload. A
// test then plays the host by calling handleStatus(), advancing the clock or calling
// failPending(), and waits for the result. The uploads object asks for the peer and the connected
// flag through callbacks, so a test can change either after construction.
class MobileUploadsPeerTest : public ::testing::Test
{
protected:
    MobileUploadsPeerTest()
        : uploads(
            timers, [this] { return peer.get(); }, [this] { return connected; }, [this] { ++changes; })
    {
        peer->open = true;
    }

    // The Upload must outlive the run, because the recorder and finishInto() write to it while the
    // task goes on in the background. The tests therefore wait for its result before they return.
    void start(Upload &upload, std::int64_t bytes)
    {
        startDetached(finishInto(MobileUploadsParts::sendBytes(uploads, QByteArray(bytes, 'x'), "a.bin", "file",
                                                               upload.recorder()),
                                 &upload),
                      "Test");
    }
    // The id is made inside the upload, so it is read from the first message sent. The result is
    // empty while nothing has gone out, and stays the first upload's id when a second one follows.
    std::string startedId() const
    {
        return peer->sent.empty() ? std::string() : peer->sent.front().data.value("transferId", "");
    }

    LogCapture log;
    ManualTimerSource timers;
    std::unique_ptr<ScriptedPeer> peer = std::make_unique<ScriptedPeer>();
    bool connected = true;
    int changes = 0;
    // Declared last, so it is built after the members its callbacks read and destroyed before
    // them.
    MobileUploads uploads;
};

TEST_F(MobileUploadsPeerTest, NothingIsSentWhileNotConnected)
{
    connected = false;
    Upload upload;
    start(upload, 10);
    ASSERT_TRUE(waitUntil([&] { return upload.result.has_value(); }));
    EXPECT_FALSE(upload.result->success);
    EXPECT_EQ(upload.result->message, "Host is not connected");
    EXPECT_TRUE(peer->sent.empty());
    // A refused upload still gets an id and an entry, so the failure shows up among the transfers.
    EXPECT_EQ(MobileUploadsParts::transfers(uploads).at(upload.result->transferId).status,
              TransferProgressStatus::failed);
}

TEST_F(MobileUploadsPeerTest, ChunksGoOutInOrderAndTheHostsStatusEndsTheUpload)
{
    Upload upload;
    // Two full chunks and a rest of 5 bytes make three chunks, 98309 bytes in all. With the start
    // and the complete message that gives the five messages checked below.
    start(upload, 2 * transferChunkBytes + 5);
    ASSERT_TRUE(waitUntil([&] { return peer->count(DataMessageType::transferComplete) == 1; }));
    ASSERT_EQ(peer->sent.size(), 5u);
    EXPECT_EQ(peer->sent.front().type, DataMessageType::transferStart);
    EXPECT_EQ(peer->sent.front().data.value("totalChunks", 0), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(peer->sent[std::size_t(i + 1)].data.value("index", -1), i);
    // Having sent everything is not success yet: the upload stays open until the host's status
    // comes in.
    EXPECT_FALSE(upload.result.has_value());

    const std::string id = startedId();
    // The byte count arrives as text here and must still be read as the number 98309.
    uploads.handleStatus(Json{{"transferId", id}, {"status", "completed"}, {"receivedBytes", "98309"}});
    ASSERT_TRUE(waitUntil([&] { return upload.result.has_value(); }));
    EXPECT_EQ(*upload.result, (TransferResult{.transferId = id, .success = true, .message = "Transfer completed"}));
    EXPECT_EQ(MobileUploadsParts::transfers(uploads).at(id).status, TransferProgressStatus::completed);
    EXPECT_EQ(MobileUploadsParts::transfers(uploads).at(id).sentBytes, 98309);
    EXPECT_EQ(upload.count(TransferProgressStatus::queued), 1);
    EXPECT_EQ(upload.count(TransferProgressStatus::sending), 3);
    EXPECT_EQ(upload.count(TransferProgressStatus::processing), 1);
}

TEST_F(MobileUploadsPeerTest, AChannelLostMidwayFailsTheUploadWithWhatWasSent)
{
    peer->closeAfterSends = 2; // the start and one chunk
    Upload upload;
    // Three chunks are due but the channel closes after the first, so the entry must show one
    // chunk's bytes and not the full size.
    start(upload, 3 * transferChunkBytes);
    ASSERT_TRUE(waitUntil([&] { return upload.result.has_value(); }));
    EXPECT_EQ(upload.result->message, "Host disconnected during transfer");
    EXPECT_EQ(MobileUploadsParts::transfers(uploads).at(upload.result->transferId).sentBytes, transferChunkBytes);
}

TEST_F(MobileUploadsPeerTest, AnUnansweredUploadTimesOutAndASessionEndFailsTheWaitingOnes)
{
    Upload timed;
    start(timed, 10);
    ASSERT_TRUE(waitUntil([&] { return peer->count(DataMessageType::transferComplete) == 1; }));
    // The complete message was awaited first, so the upload is already waiting for the host when
    // the clock jumps by its whole limit.
    timers.advance(transferConfirmationTimeout(10));
    ASSERT_TRUE(waitUntil([&] { return timed.result.has_value(); }));
    EXPECT_EQ(timed.result->message, "Timed out waiting for host confirmation");
    EXPECT_EQ(MobileUploadsParts::transfers(uploads).at(timed.result->transferId).status,
              TransferProgressStatus::failed);

    timers.advance(std::chrono::milliseconds(1)); // a new transfer id
    Upload waiting;
    start(waiting, 10);
    // The timed-out upload's complete message is still in the list, so the second upload brings
    // the count to 2.
    ASSERT_TRUE(waitUntil([&] { return peer->count(DataMessageType::transferComplete) == 2; }));
    uploads.failPending();
    ASSERT_TRUE(waitUntil([&] { return waiting.result.has_value(); }));
    EXPECT_EQ(waiting.result->message, "Host disconnected");
    EXPECT_EQ(MobileUploadsParts::transfers(uploads).at(waiting.result->transferId).message, "Host disconnected");
}

} // namespace
} // namespace bruneld::test
