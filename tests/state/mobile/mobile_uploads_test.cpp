// Uploads from the phone against a host scripted step by step: the chunking, the host's final
// status, time limits and the ways a session can end under an upload.

#include "shared/runtime/detached_task.h"
#include "state/mobile/mobile_fixture.h"
#include "state/mobile/scripted_host.h"
#include "state/mobile/upload_recorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Drives a whole phone against a scripted host over an open data channel, while time moves only
// when a test advances the manual clock. connectFully() pairs the two and must come before any
// upload that is meant to leave the phone. startAndDeliver() runs an upload up to its complete
// message, sent() picks the messages of one type from what the host got, and answer() sends the
// host's status back. The upload's result and the phone's transfer entry are checked separately,
// since the entry can still change after the result is fixed.
class MobileUploadsTest : public ::testing::Test
{
protected:
    MobileUploadsTest()
    {
        storage = folders.openStorage();
        phone = startPhone(timers, storage.get());
    }

    // The expiry is taken from the manual clock, the same one the phone was given. Both ends must
    // report an open channel before a test goes on, because the phone sends uploads over it and
    // the host sends its statuses back.
    void connectFully()
    {
        runTask(phone->connectToHost(PairingPayload{.version = 1,
                                                    .hostId = "host-001",
                                                    .hostName = "desk",
                                                    .urls = {host.url()},
                                                    .token = "tok-1",
                                                    .expiresAt = timers.now() + 30min}));
        ASSERT_TRUE(host.waitFor(SignalingType::pairRequest));
        host.accept();
        ASSERT_TRUE(waitUntil([&] { return channelOpen(*phone) && host.channelOpen; }));
    }

    // Copies the matching messages in the order they arrived. host.data keeps growing over a test,
    // so a test with several uploads has to clear it or compare counts.
    std::vector<DataChannelMessage> sent(DataMessageType type) const
    {
        std::vector<DataChannelMessage> found;
        for (const DataChannelMessage &message : host.data)
            if (message.type == type)
                found.push_back(message);
        return found;
    }

    // Starts the upload and lets it run until the host has its transferComplete.
    void startAndDeliver(Upload &upload, QByteArray bytes)
    {
        // Counted before the start, so a complete message from an earlier upload in the same test
        // does not end the wait.
        const std::size_t before = sent(DataMessageType::transferComplete).size();
        startDetached(finishInto(sendBytes(*phone, std::move(bytes), "a.bin", "file", upload.recorder()), &upload),
                      "test");
        ASSERT_TRUE(waitUntil([&] { return sent(DataMessageType::transferComplete).size() > before; }));
    }

    void answer(const std::string &id, Json body)
    {
        // The id is set here, so callers give just the rest of the status.
        body["transferId"] = id;
        ASSERT_TRUE(host.sendData(DataMessageType::transferStatus, std::move(body)));
    }

    LogCapture log;
    ManualTimerSource timers;
    ScriptedHost host;
    PhoneFolders folders;
    std::unique_ptr<MobileStorage> storage;
    // The phone holds a plain pointer to the storage, so it is declared after it and destroyed
    // first.
    std::unique_ptr<MobileState> phone;
};

TEST_F(MobileUploadsTest, ContentGoesInChunksOfAtMost49152BytesAndTheHostsStatusEndsIt)
{
    connectFully();
    struct Case
    {
        int bytes;
        std::vector<int> chunkSizes;
    };
    // The sizes sit on the chunk borders: empty content still goes out as one empty chunk, 49152
    // bytes fill exactly one, and a single byte more opens a second chunk of size 1.
    const Case cases[] = {
        {0, {0}}, {49'152, {49'152}}, {49'153, {49'152, 1}}, {3 * 49'152 + 5, {49'152, 49'152, 49'152, 5}}};
    for (const Case &each : cases) {
        // Without this, the start and chunks of the previous case would be counted again.
        host.data.clear();
        QByteArray bytes(each.bytes, '\0');
        for (int i = 0; i < each.bytes; ++i)
            bytes[i] = char(i * 7);
        Upload upload;
        startAndDeliver(upload, bytes);
        const auto start = sent(DataMessageType::transferStart);
        ASSERT_EQ(start.size(), 1u);
        const std::string id = start[0].data.at("transferId");
        EXPECT_TRUE(id.starts_with("tx-"));
        EXPECT_EQ(start[0].data.at("totalBytes"), each.bytes);
        EXPECT_EQ(start[0].data.at("totalChunks"), each.chunkSizes.size());
        const auto chunks = sent(DataMessageType::transferChunk);
        ASSERT_EQ(chunks.size(), each.chunkSizes.size()) << each.bytes;
        QByteArray joined;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            // The index is what proves the order: the byte pattern repeats every 256 bytes and
            // 49152 is a multiple of that, so full chunks hold equal bytes.
            EXPECT_EQ(chunks[i].data.at("index"), i);
            const QByteArray piece = QByteArray::fromBase64(QByteArray::fromStdString(chunks[i].data.at("data")));
            EXPECT_EQ(piece.size(), each.chunkSizes[i]);
            joined += piece;
        }
        EXPECT_EQ(joined, bytes);
        EXPECT_EQ(upload.count(TransferProgressStatus::queued), 1);
        EXPECT_EQ(upload.count(TransferProgressStatus::sending), int(each.chunkSizes.size()));
        EXPECT_EQ(upload.steps.back().status, TransferProgressStatus::processing);
        EXPECT_EQ(upload.steps.back().message, "Saving");
        // All chunks are out and the last step says "Saving", yet there is no result before the
        // host has answered.
        EXPECT_FALSE(upload.result);

        // A final status with no message gets the standard words.
        answer(id, {{"status", "completed"}, {"receivedBytes", std::to_string(each.bytes)}});
        ASSERT_TRUE(waitUntil([&] { return upload.result.has_value(); }));
        EXPECT_EQ(*upload.result, (TransferResult{.transferId = id, .success = true, .message = "Transfer completed"}));
        EXPECT_EQ(transfers(*phone).at(id).status, TransferProgressStatus::completed);
        // This holds for the empty upload too: 0 of 0 bytes counts as the whole once the status is
        // completed.
        EXPECT_EQ(transfers(*phone).at(id).fraction(), 1.0);
    }
}

TEST_F(MobileUploadsTest, TheHostsFailureStopsTheSenderAndAnUnknownIdOnlyAddsAnEntry)
{
    connectFully();
    // Big enough that the transport's pace, not the sender, decides when the last chunk could
    // go: the host's answer always comes first.
    constexpr int kChunks = 400;
    Upload upload;
    startDetached(
        finishInto(sendBytes(*phone, QByteArray(kChunks * 49'152, 'x'), "big.bin", "file", upload.recorder()), &upload),
        "test");
    // Waiting for the first chunk puts the failure in the middle of the transfer, and the start
    // message with the id has arrived by then.
    ASSERT_TRUE(waitUntil([&] { return !sent(DataMessageType::transferChunk).empty(); }));
    const std::string id = sent(DataMessageType::transferStart).at(0).data.at("transferId");
    answer(id, {{"status", "failed"}, {"message", "Disk full"}, {"receivedBytes", 49'152}});
    ASSERT_TRUE(waitUntil([&] { return upload.result.has_value(); }));
    EXPECT_EQ(*upload.result, (TransferResult{.transferId = id, .success = false, .message = "Disk full"}));
    EXPECT_EQ(transfers(*phone).at(id).status, TransferProgressStatus::failed);
    EXPECT_EQ(transfers(*phone).at(id).message, "Disk full");

    // No upload of this id exists, so the entry is built from the status alone: the id serves as
    // file name and the media type becomes "file". The total comes as text and the sent bytes
    // under the name bytesSent, and both must be understood.
    answer("tx-unknown", {{"status", "completed"}, {"totalBytes", "12"}, {"bytesSent", 3}});
    ASSERT_TRUE(waitUntil([&] { return transfers(*phone).count("tx-unknown") == 1; }));
    // Read after the failure: what the upload would still have sent has been sent by now.
    EXPECT_LT(sent(DataMessageType::transferChunk).size(), std::size_t(kChunks));
    // A stopped upload must not announce itself as complete, or the host would be told to finish a
    // file that lacks chunks.
    EXPECT_TRUE(sent(DataMessageType::transferComplete).empty());
    const TransferProgress &unknown = transfers(*phone).at("tx-unknown");
    EXPECT_EQ(unknown.fileName, "tx-unknown");
    EXPECT_EQ(unknown.mediaType, "file");
    EXPECT_EQ(unknown.totalBytes, 12);
    EXPECT_EQ(unknown.sentBytes, 3);
}

TEST_F(MobileUploadsTest, ThePhoneGivesUpAfterItsConfirmationTime)
{
    connectFully();
    struct Case
    {
        int bytes;
        std::chrono::seconds limit;
    };
    // The limits fit 30 s plus 8 s per MiB, rounded up to whole seconds: 10 bytes add a fraction
    // that becomes 1 s, giving 31 s, and one byte over 1 MiB turns 8 s into 9 s, giving 39 s.
    for (const Case &each : {Case{10, 31s}, Case{1024 * 1024 + 1, 39s}}) {
        EXPECT_EQ(transferConfirmationTimeout(each.bytes), each.limit);
        Upload upload;
        startAndDeliver(upload, QByteArray(each.bytes, 'y'));
        // One second short of the limit the upload must still be waiting; the last second then
        // ends it.
        timers.advance(each.limit - 1s);
        QCoreApplication::processEvents(); // the time-out ends the upload through a queued call
        EXPECT_FALSE(upload.result) << each.bytes;
        timers.advance(1s);
        ASSERT_TRUE(waitUntil([&] { return upload.result.has_value(); }));
        EXPECT_EQ(upload.result->message, "Timed out waiting for host confirmation");
        EXPECT_EQ(transfers(*phone).at(upload.result->transferId).status, TransferProgressStatus::failed);
        // A late answer only updates the entry.
        answer(upload.result->transferId, {{"status", "completed"}});
        // The entry moves from failed to completed, although the upload itself ended with the
        // time-out.
        ASSERT_TRUE(waitUntil([&] {
            return transfers(*phone).at(upload.result->transferId).status == TransferProgressStatus::completed;
        }));
    }
    // The limit stops growing at 180 s. One byte under 18.75 MiB gives just under 150 s, rounded
    // up to 150, and so reaches 180 s exactly; 19 MiB would come to 182 s and is cut.
    EXPECT_EQ(transferConfirmationTimeout(0), 30s);
    EXPECT_EQ(transferConfirmationTimeout(1024 * 1024), 38s);
    EXPECT_EQ(transferConfirmationTimeout(18 * 1024 * 1024), 174s);
    EXPECT_EQ(transferConfirmationTimeout(18 * 1024 * 1024 + 786'431), 180s); // just under 18.75 MiB
    EXPECT_EQ(transferConfirmationTimeout(19 * 1024 * 1024), 180s);
    // 4 GiB does not fit in 32 bits, so the size is widened before the shift.
    EXPECT_EQ(transferConfirmationTimeout(int64_t(4) << 30), 180s);
}

TEST_F(MobileUploadsTest, EndingTheSessionEndsEveryUpload)
{
    // Not connected: nothing is sent.
    const TransferResult offline = runTask(phone->sendClipboard("hello"));
    EXPECT_FALSE(offline.success);
    EXPECT_EQ(offline.message, "Host is not connected");
    EXPECT_EQ(transfers(*phone).at(offline.transferId).status, TransferProgressStatus::failed);

    connectFully();
    Upload waiting;
    startAndDeliver(waiting, QByteArray(100, 'w'));
    Upload unread;
    // A file that cannot be read fails by itself while the other upload goes on waiting. The
    // message uses the given file name, not the path.
    const TransferResult missing =
        runTask(phone->sendFileAt(QStringLiteral("/nonexistent/clip.mp4"), "clip.mp4", "video", unread.recorder()));
    EXPECT_EQ(missing.message, "Could not read clip.mp4");
    runTask(phone->disconnect());
    // Checked without waiting: once disconnect() has finished, the pending upload must already
    // have its result.
    ASSERT_TRUE(waiting.result.has_value());
    EXPECT_EQ(waiting.result->message, "Host disconnected");
    const TransferProgress &last = transfers(*phone).at(waiting.result->transferId);
    EXPECT_EQ(last.status, TransferProgressStatus::failed);
    // Failing the upload keeps what the entry knew: all 100 bytes had been sent, and the name is
    // unchanged.
    EXPECT_EQ(last.sentBytes, 100);
    EXPECT_EQ(last.fileName, "a.bin");
}

TEST(TransferProgressTest, FractionAndPercent)
{
    struct Case
    {
        std::int64_t sent, total;
        TransferProgressStatus status;
        double fraction;
        int percent;
    };
    // The fraction is kept between 0 and 1: 9 of 3 gives 1 and -4 of 3 gives 0. A total of 0
    // cannot be divided by, so the status decides: completed is 1, sending is 0. Percent is
    // rounded, not cut, so 2 of 3 is 67.
    const Case cases[] = {
        {1, 3, TransferProgressStatus::sending, 1.0 / 3, 33}, {2, 3, TransferProgressStatus::sending, 2.0 / 3, 67},
        {1, 200, TransferProgressStatus::sending, 0.005, 1}, // a half rounds away from zero
        {0, 0, TransferProgressStatus::completed, 1.0, 100},  {0, 0, TransferProgressStatus::sending, 0.0, 0},
        {9, 3, TransferProgressStatus::processing, 1.0, 100}, {-4, 3, TransferProgressStatus::failed, 0.0, 0},
    };
    for (const Case &each : cases) {
        const TransferProgress progress{.status = each.status, .sentBytes = each.sent, .totalBytes = each.total};
        EXPECT_DOUBLE_EQ(progress.fraction(), each.fraction) << each.sent << "/" << each.total;
        EXPECT_EQ(progress.percent(), each.percent) << each.sent << "/" << each.total;
    }
}

} // namespace
} // namespace bruneld::test
