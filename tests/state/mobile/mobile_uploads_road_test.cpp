// Uploads from a real phone into the real host over 127.0.0.1, into a temporary receive folder.

#include "state/mobile/mobile_road_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bruneld::test {
namespace {

// Sends files and clipboard text from a paired phone to a running host and compares what arrives
// with what was sent. The host writes into the temporary folder set in the constructor, and
// receivedFile() reads the result back from there. Each test has to pair and sync the phone before
// its first transfer.
class MobileUploadsRoadTest : public MobileRoadTest
{
protected:
    MobileUploadsRoadTest() { host->setMediaReceiveDirectoryPath(received.path().toStdString()); }

    // A file that is missing or cannot be opened gives the same empty array as an empty file, so
    // compare against content that is not empty.
    QByteArray receivedFile(const QString &name) const
    {
        QFile file(QDir(received.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir received;
    QTemporaryDir source;
};

TEST_F(MobileUploadsRoadTest, ALargeFileArrivesWholeAndClipboardTextReachesTheHostsClipboard)
{
    pairAndSync(*phone);
    // 24 MiB of varied bytes, read from disk chunk by chunk as the channel takes them.
    const QString path = source.filePath(QStringLiteral("clip.mp4"));
    QByteArray content(24 * 1024 * 1024, '\0');
    // The multiplication alone would repeat every 256 bytes and make all chunks alike. The shifted
    // part changes every 2048 bytes, so neighbouring chunks differ: the first begins with 0, the
    // second with 24.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) ^ (i >> 11));
    {
        // The block closes the file, so all bytes are written out before the phone reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    int sending = 0;
    const TransferResult result = runTask(phone->sendFileAt(path, "clip.mp4", "video",
                                                            [&](const TransferProgress &progress) {
                                                                sending +=
                                                                    progress.status == TransferProgressStatus::sending;
                                                            }),
                                          std::chrono::seconds(120));
    EXPECT_TRUE(result.success) << result.message;
    // 24 MiB is exactly 512 chunks of 49152 bytes, with one sending step for each.
    EXPECT_EQ(sending, 512);
    EXPECT_TRUE(receivedFile(QStringLiteral("clip.mp4")) == content) << "the host's file differs";
    EXPECT_EQ(transfers(*phone).at(result.transferId).status, TransferProgressStatus::completed);

    // The umlauts and the ß take more than one byte in UTF-8, so this also shows that the text's
    // encoding survives the trip.
    const TransferResult clip = runTask(phone->sendClipboard("Grüße aus Bruneld"));
    EXPECT_TRUE(clip.success) << clip.message;
    EXPECT_EQ(automation.clipboardText().text, std::optional<std::string>("Grüße aus Bruneld"));
}

TEST_F(MobileUploadsRoadTest, AHostThatCannotStoreTheFileStopsTheSender)
{
    pairAndSync(*phone);
    // A file where the receive folder should be.
    const QString blocked = source.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // This replaces the fixture's folder with a path that is a plain file, so nothing can be
    // stored beneath it.
    host->setMediaReceiveDirectoryPath(blocked.toStdString());
    int sending = 0;
    const TransferResult result = runTask(
        sendBytes(*phone, QByteArray(100 * 49'152, 'z'), "photo.jpg", "image", [&](const TransferProgress &progress) {
            sending += progress.status == TransferProgressStatus::sending;
        }));
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.message.empty());
    // The content is 100 chunks long, so fewer than 100 sending steps mean that the host's failure
    // reached the sender before its last chunk.
    EXPECT_LT(sending, 100) << "the sender went on after the host's failure";
    EXPECT_EQ(transfers(*phone).at(result.transferId).status, TransferProgressStatus::failed);
}

} // namespace
} // namespace bruneld::test
