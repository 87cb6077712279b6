// Uploads from a served phone, end to end: the scripted phone pairs and is approved, the channel
// opens, and the transfer messages arrive through the peer session as wire text; the answers
// leave through the same session.

#include "state/host_state_fixture.h"

#include "platform/host/process_host_automation_adapter.h"

#include <gmock/gmock.h>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>

namespace bruneld::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 48 KiB is a multiple of three, so a full chunk becomes exactly 65,536 base64 characters without
// padding.
constexpr qsizetype phoneChunkBytes = 49'152;

// The multiplier alone would repeat every 256 bytes, and as a chunk is 192 such periods, all full
// chunks would look alike. The i / 977 term shifts the pattern slowly, by about 50 between
// neighbouring chunks, so swapped or repeated chunks show up when the saved file is compared.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xFF);
    return bytes;
}

// Drives a host through a scripted phone and judges it by two traces: the transferStatus messages
// in peer->sent and the files under a temporary root. servePhone has to come first, as it opens
// the channel; upload then sends start, chunks and completion through phoneSends, and statuses and
// allFiles read what came of it.
class HostStateTransfersTest : public HostStateTest
{
protected:
    // Members of this class are destroyed before those of the base, so host, which the base owns,
    // would otherwise outlive systemAutomation and refer to a dead adapter.
    ~HostStateTransfersTest() override { host.reset(); } // before the automation it may use

    // Pairs, approves and opens the channel; what the channel opening pushed is forgotten.
    void servePhone(const std::string &deviceId = "mob-1")
    {
        // Skipped when the host already listens, which lets a test serve several phones in turn.
        if (signalingPort(*host) == 0)
            startHosting();
        phone = connectPhone();
        pairAndApprove(*phone, deviceId);
        ASSERT_EQ(currentDeviceId(*host), deviceId);
        peer->openChannel();
        peer->sent.clear();
    }

    // As the phone's channel delivers it: encoded to wire text and decoded again.
    void phoneSends(DataMessageType type, Json body)
    {
        const std::string wire = DataChannelMessage{.type = type, .data = std::move(body)}.encode();
        // The tests look at peer->sent and the folder right after this returns, without a wait, so
        // they count on the message being handled within the emit.
        Q_EMIT peer->messageReceived(DataChannelMessage::decode(wire));
    }
    void startUpload(const std::string &id, const std::string &fileName, qsizetype totalBytes, qsizetype totalChunks,
                     const std::string &mediaType = "file")
    {
        phoneSends(DataMessageType::transferStart, {{"transferId", id},
                                                    {"fileName", fileName},
                                                    {"mediaType", mediaType},
                                                    {"totalBytes", totalBytes},
                                                    {"totalChunks", totalChunks}});
    }
    // The chunks of the content from `first` on, of `chunkBytes` each; returns their count.
    qsizetype sendChunks(const std::string &id, const QByteArray &content, qsizetype chunkBytes, qsizetype first = 0,
                         qsizetype count = -1)
    {
        // Taken from the whole content even when a part is sent, so partial runs announce the same
        // totalChunks as the full upload. This total is also what the function returns.
        const qsizetype total = chunkCount(content, chunkBytes);
        // A negative count means up to the last chunk. With ten chunks, first 0 and count 3 sends
        // 0 to 2, and first 3 alone sends 3 to 9; a range past the end is cut.
        const qsizetype end = count < 0 ? total : std::min(total, first + count);
        for (qsizetype i = first; i < end; ++i)
            phoneSends(DataMessageType::transferChunk,
                       {{"transferId", id},
                        {"index", i},
                        {"totalChunks", total},
                        {"data", content.mid(i * chunkBytes, chunkBytes).toBase64().toStdString()}});
        return total;
    }
    void upload(const std::string &id, const std::string &fileName, const QByteArray &content,
                const std::string &mediaType = "file", qsizetype chunkBytes = phoneChunkBytes)
    {
        startUpload(id, fileName, content.size(), chunkCount(content, chunkBytes), mediaType);
        sendChunks(id, content, chunkBytes);
        phoneSends(DataMessageType::transferComplete, {{"transferId", id}});
    }
    static qsizetype chunkCount(const QByteArray &content, qsizetype chunkBytes)
    {
        // Rounds up, with at least one: 3,145,728 bytes in chunks of 49,152 give 64, nine bytes
        // give 1, and empty content gives 1 where the division alone gives 0.
        return std::max<qsizetype>(1, (content.size() + chunkBytes - 1) / chunkBytes);
    }

    std::vector<Json> statuses() const
    {
        std::vector<Json> bodies;
        for (const DataChannelMessage &message : peer->sent)
            if (message.type == DataMessageType::transferStatus)
                bodies.push_back(message.data);
        return bodies;
    }
    // "status receivedBytes" of every transferStatus sent, in order.
    std::vector<std::string> statusLine() const
    {
        std::vector<std::string> line;
        for (const Json &body : statuses())
            line.push_back(body.at("status").get<std::string>() + " "
                           + std::to_string(body.at("receivedBytes").get<std::int64_t>()));
        return line;
    }
    // Empty both when no status was sent and when the last one carries no message.
    std::string lastMessage() const
    {
        const std::vector<Json> sent = statuses();
        return sent.empty() ? std::string() : sent.back().value("message", std::string());
    }
    std::string savedTo(const QString &folder, const std::string &name) const
    {
        return "Saved to "
               + QDir::toNativeSeparators(QDir(folder).filePath(QString::fromStdString(name))).toStdString();
    }

    // Every file under the temporary root, hidden ones too, relative to it.
    std::vector<std::string> allFiles() const
    {
        std::vector<std::string> files;
        // Running uploads are kept in dot files, which the iterator skips without QDir::Hidden.
        // Folders are not listed, so an inbox left empty counts as no files. The iterator promises
        // no order, hence the sort before exact comparisons.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.push_back(QDir(root.path()).relativeFilePath(it.next()).toStdString());
        std::sort(files.begin(), files.end());
        return files;
    }
    QByteArray contentOf(const QString &path) const
    {
        QFile file(path);
        // A file that can't be opened is recorded as a failure and read as empty, so a missing
        // file does not pass for an empty one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    void writeFile(const QString &path, const QByteArray &content) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Declared before inbox, whose initialiser asks it for a path.
    QTemporaryDir root;
    // Deep enough that a name climbing out of it would still land inside the root.
    QString inbox = root.filePath("home/user/inbox");
    std::unique_ptr<ScriptedPhone> phone;
    // Read by the leave steps when they run, not when their table is built, so it must name the
    // phone being served at that moment.
    std::string phoneId;
    std::vector<std::unique_ptr<ScriptedPhone>> others;
    std::unique_ptr<ProcessHostAutomationAdapter> systemAutomation;
};

TEST_F(HostStateTransfersTest, ThreeMebibytesInPhoneSizedChunksArriveByteIdenticalWithTheStatusSequence)
{
    host->setMediaReceiveDirectoryPath(inbox.toStdString());
    servePhone();
    const QByteArray content = patterned(3 * 1024 * 1024);
    upload("tx-1700000000000001", "holiday.mov", content, "video");

    // A status goes out at the start and then after each eighth chunk: 393,216 bytes, 786,432 and
    // so on. The 64th chunk is also an eighth one, so the full size is reported as receiving first
    // and as completed afterwards.
    std::vector<std::string> expected = {"receiving 0"};
    for (int chunk = 8; chunk <= 64; chunk += 8)
        expected.push_back("receiving " + std::to_string(chunk * phoneChunkBytes));
    expected.push_back("completed 3145728");
    EXPECT_EQ(statusLine(), expected);
    const std::vector<Json> sent = statuses();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().dump(), Json({{"transferId", "tx-1700000000000001"},
                                        {"status", "completed"},
                                        {"fileName", "holiday.mov"},
                                        {"mediaType", "video"},
                                        {"totalBytes", 3145728},
                                        {"receivedBytes", 3145728},
                                        {"message", savedTo(inbox, "holiday.mov")}})
                                      .dump());
    EXPECT_THAT(allFiles(), ElementsAre("home/user/inbox/holiday.mov"));
    // Compared inside EXPECT_TRUE so that a mismatch does not print both three-mebibyte arrays.
    EXPECT_TRUE(contentOf(QDir(inbox).filePath("holiday.mov")) == content);
}

TEST_F(HostStateTransfersTest, EveryNameIsSavedDirectlyInTheReceiveFolderWithoutOverwriting)
{
    host->setMediaReceiveDirectoryPath(inbox.toStdString());
    // Read once for the whole table: the generated names contain the time in milliseconds, so the
    // expectations hold as long as the test clock stands still.
    const std::string now = std::to_string(toEpochMs(timers.now()));
    writeFile(QDir(inbox).filePath("photo.jpg"), "already here");
    servePhone();
    struct Row
    {
        std::string fileName;
        QByteArray content;
        std::string savedAs;
    };
    // The rows share one folder and their order matters: the name ".." gets the suffix -1 because
    // the empty name just before took the same generated one. Paths are reduced to their last
    // component with either slash, while a colon without a slash is replaced. The long name is cut
    // to 200 characters with its extension kept: 196 letters and .pdf.
    const Row rows[] = {
        {"empty.txt", "", "empty.txt"},
        {"photo.jpg", "new photo", "photo-1.jpg"},
        {"../../x.txt", "climb", "x.txt"},
        {"..\\..\\..\\win.ini", "climb back", "win.ini"},
        {"/etc/passwd", "absolute", "passwd"},
        {"C:\\Users\\Public\\evil.exe", "drive path", "evil.exe"},
        {"C:evil.txt", "drive letter", "C_evil.txt"},
        {"a:b?.txt", "reserved", "a_b_.txt"},
        {"", "no name", "received-" + now + ".bin"},
        {"..", "dot dot", "received-" + now + "-1.bin"},
        {"NUL.txt", "device", "_NUL.txt"},
        {"report. ", "trailing dot", "report_"},
        {std::string(300, 'n') + ".pdf", "long", std::string(196, 'n') + ".pdf"},
    };
    std::vector<std::string> expectedFiles{"home/user/inbox/photo.jpg"};
    int number = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE("fileName: " + row.fileName);
        // Without this, a row that got no answer could be judged by the previous row's message.
        peer->sent.clear();
        upload("tx-" + std::to_string(++number), row.fileName, row.content);
        EXPECT_EQ(lastMessage(), savedTo(inbox, row.savedAs));
        EXPECT_TRUE(contentOf(QDir(inbox).filePath(QString::fromStdString(row.savedAs))) == row.content);
        expectedFiles.push_back("home/user/inbox/" + row.savedAs);
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(allFiles(), expectedFiles) << "nothing outside the folder, no temporary file left";
    EXPECT_EQ(contentOf(QDir(inbox).filePath("photo.jpg")), "already here");
}

TEST_F(HostStateTransfersTest, TheReceiveFolderFollowsTheEnvironmentOfTheOptionsThenTheSetting)
{
    HostState::Options options = scriptedOptions();
    const QString home = root.filePath("home");
    // home is captured by value because the host may hold this function beyond the test body,
    // until the fixture's destructor. Names other than HOME read as unset, so the real environment
    // of the machine has no say here.
    options.environment = [home](const char *name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME")
            return home.toStdString();
        return std::nullopt;
    };
    host = createSeedHostState(timers, automation, std::move(options));
    servePhone();

    upload("tx-1", "first.txt", "to the default folder");
    EXPECT_EQ(lastMessage(), savedTo(home + "/Quillet", "first.txt"));

    // A folder chosen meanwhile serves the next upload; one already running finishes where it began.
    startUpload("tx-2", "running.txt", 3, 1);
    // The spaces around the path are trimmed, as the last upload shows by landing in inbox itself.
    host->setMediaReceiveDirectoryPath("  " + inbox.toStdString() + "  ");
    sendChunks("tx-2", "abc", 3);
    phoneSends(DataMessageType::transferComplete, {{"transferId", "tx-2"}});
    upload("tx-3", "second.txt", "to the chosen folder");
    EXPECT_EQ(lastMessage(), savedTo(inbox, "second.txt"));
    // running.txt belongs to the upload begun before the change, so the folder is settled at the
    // start message and not at completion.
    EXPECT_THAT(allFiles(),
                ElementsAre("home/Quillet/first.txt", "home/Quillet/running.txt", "home/user/inbox/second.txt"));
}

TEST_F(HostStateTransfersTest, LosingThePhoneMidUploadRemovesTheTemporaryFileAndAnswersNothing)
{
    host->setMediaReceiveDirectoryPath(inbox.toStdString());
    startHosting();
    struct Row
    {
        const char *name;
        std::function<void()> leave;
    };
    const Row rows[] = {
        {"disconnect message", [this] { phone->send(SignalingType::disconnect); }},
        {"signaling socket closed", [this] { runTask(phone->client.disconnect()); }},
        // Dropping the served phone ends its uploads as surely as its own departure does.
        {"another phone is approved",
         [this] {
             others.push_back(connectPhone());
             others.back()->pair(token(), "mob-other-" + phoneId, "Other");
             ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
             runTask(approvePendingDevice(*host));
         }},
        {"revoked", [this] { runTask(host->revokeDevice(phoneId)); }},
    };
    int number = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        phoneId = "mob-" + std::to_string(++number);
        servePhone(phoneId);
        const QByteArray content = patterned(10 * phoneChunkBytes);
        startUpload("tx-a/" + phoneId, "big.bin", content.size(), 10);
        // Three of ten chunks stay below the eighth, so no progress status is due and the upload
        // is plainly unfinished when the phone leaves.
        sendChunks("tx-a/" + phoneId, content, phoneChunkBytes, 0, 3);
        startUpload("tx-b", "other.bin", 5, 1);
        // The slash in the transfer id turns into an underscore in the temporary name. The second
        // upload has sent no chunk, yet its file exists, so it is made at the start message.
        ASSERT_THAT(allFiles(), ElementsAre("home/user/inbox/.bruneld-transfer-tx-a_" + phoneId + ".tmp",
                                            "home/user/inbox/.bruneld-transfer-tx-b.tmp"));
        const std::size_t answered = statuses().size();

        row.leave();
        // The departure may take a few turns of the event loop, so the files are judged once the
        // host has moved off this phone.
        ASSERT_TRUE(waitUntil([&] { return currentDeviceId(*host) != phoneId; }));
        settleEvents();
        EXPECT_THAT(allFiles(), IsEmpty());
        EXPECT_EQ(statuses().size(), answered);

        // What was still under way from that phone finds nothing to add to.
        peer->open = true;
        // The channel is marked open again, so silence here cannot be put down to a closed one.
        // Chunks 3 to 9 and both completions must neither recreate a file nor draw an answer.
        sendChunks("tx-a/" + phoneId, content, phoneChunkBytes, 3);
        phoneSends(DataMessageType::transferComplete, {{"transferId", "tx-a/" + phoneId}});
        phoneSends(DataMessageType::transferComplete, {{"transferId", "tx-b"}});
        EXPECT_THAT(allFiles(), IsEmpty());
        EXPECT_EQ(statuses().size(), answered);
        peer->open = false;
        // The row with a second phone or a late request could leave a device waiting; the next
        // row's pairing starts without one.
        if (pendingDevice(*host))
            rejectPendingDevice(*host);
    }
}

TEST_F(HostStateTransfersTest, TextUploadsReachTheSystemClipboardAndLeaveNoFile)
{
    // This test needs the adapter that writes the real clipboard, so it builds its own host on it,
    // in place of the fixture's.
    systemAutomation = std::make_unique<ProcessHostAutomationAdapter>(nullptr);
    host = createSeedHostState(timers, *systemAutomation, scriptedOptions());
    host->setMediaReceiveDirectoryPath(inbox.toStdString());
    servePhone();
    QClipboard *clipboard = QGuiApplication::clipboard();

    // Five-byte chunks split the multi-byte characters between chunks.
    const std::string text = "Grüße aus dem Büro 😀\nzweite Zeile";
    // In UTF-8 the first chunk is G, r, both bytes of ü and the first of ß. Decoding chunk by
    // chunk would spoil that letter; the bytes have to be joined first and decoded as a whole.
    upload("tx-text", "clipboard.txt", QByteArray::fromStdString(text), "text", 5);
    EXPECT_EQ(clipboard->text().toStdString(), text);
    EXPECT_EQ(lastMessage(), "Clipboard text copied on host");
    EXPECT_EQ(statuses().back().value("status", ""), "completed");

    // The single-message forms answer nothing: text to the clipboard, files to the folder.
    peer->sent.clear();
    phoneSends(DataMessageType::clipboardTransfer, {{"text", "kurz"}});
    EXPECT_EQ(clipboard->text().toStdString(), "kurz");
    phoneSends(
        DataMessageType::imageTransfer,
        {{"data", QByteArray("png bytes").toBase64().toStdString()}, {"mediaType", "image"}, {"fileName", "shot.png"}});
    EXPECT_THAT(peer->sent, IsEmpty());
    // shot.png is the one file, which also shows that the text upload above left none.
    EXPECT_THAT(allFiles(), ElementsAre("home/user/inbox/shot.png"));
    EXPECT_EQ(contentOf(QDir(inbox).filePath("shot.png")), "png bytes");
}

} // namespace
} // namespace bruneld::test
