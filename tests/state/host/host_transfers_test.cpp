/*
 * Drives the receiving side of HostTransfers with hand-built JSON bodies and compares what comes
 * out: statuses sent, clipboard texts, log lines and files on disk. The fixture gives the object a
 * temporary folder, a manual clock and lambdas that record its output, so a test feeds messages in
 * and then reads the records. An upload runs as start, then chunks in order, then completion, and
 * its id ties the three together. Tests that loop over rows clear the recorded messages first,
 * because the helpers read the whole record. Two tests build their own object to use the real
 * clipboard or throwing callbacks, and the last one checks how the receive folder is chosen.
 */
#include "state/host/host_transfers.h"

#include "shared/runtime/log.h"
#include "state/host/host_transfers_parts.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace bruneld {
namespace {

// The fixture clock's starting time as text. It must match the number given to m_clock, because
// the name of an unnamed image is built from that time.
const std::string timed = "1700000000123";

// One outgoing message as it was passed to the sender callback, kept so that tests can check type
// and body afterwards.
struct Sent
{
    DataMessageType type;
    Json body;
};

// Gives the same bytes for the same size, so content can be compared after the round trip. Byte 0
// is 0, byte 1 is 131 and byte 2 is 262 & 0xFF = 6. Without the i / 977 term the bytes would
// repeat every 256, and since 49,152 is a multiple of 256, all chunks of the large upload would be
// identical and a swapped pair would go unnoticed.
QByteArray patterned(qsizetype size)
{
    // Leaving the buffer uninitialized is fine only because the loop writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xFF);
    return bytes;
}

class HostTransfersTest : public ::testing::Test
{
protected:
    HostTransfersTest()
    {
        // The blanks around the path must be trimmed by the setter; otherwise the files would not
        // turn up under m_inbox, where the tests look.
        m_transfers.setMediaReceiveDirectoryPath("  " + m_inbox.toStdString() + "  ");
        // The sink is global and captures this fixture, so it has to be taken out again before
        // m_log is gone.
        setLogSink([this](std::string_view line) { m_log.emplace_back(line); });
    }
    // The destructor body runs before the members are destroyed, so no later log line can reach a
    // dead m_log.
    ~HostTransfersTest() override { setLogSink({}); }

    void start(const std::string &id, const Json &fileName, std::int64_t totalBytes, std::int64_t totalChunks,
               const std::string &mediaType = "file")
    {
        m_transfers.handleTransferStart({{"transferId", id},
                                         {"fileName", fileName},
                                         {"mediaType", mediaType},
                                         {"totalBytes", totalBytes},
                                         {"totalChunks", totalChunks}});
    }
    // Sends "totalChunks" as 0 every time. Uploads still complete, so the count that matters is
    // the one announced by the start. A test sending more than one chunk must pass the index
    // itself, or the second one counts as out of order.
    void chunk(const std::string &id, const QByteArray &bytes, int index = 0)
    {
        m_transfers.handleTransferChunk(
            {{"transferId", id}, {"index", index}, {"totalChunks", 0}, {"data", bytes.toBase64().toStdString()}});
    }
    void complete(const std::string &id) { m_transfers.handleTransferComplete({{"transferId", id}}); }

    // Start, chunks and completion as the phone sends them.
    void upload(const std::string &id, const std::string &fileName, const QByteArray &content, qsizetype chunkSize,
                const std::string &mediaType = "file")
    {
        // Rounds up: 170 bytes in tens give 179 / 10 = 17 chunks, and 5 bytes in hundreds give 104
        // / 100 = 1. Empty content would give 0, which a start refuses, so at least one chunk is
        // announced and sent.
        const qsizetype chunks = std::max<qsizetype>(1, (content.size() + chunkSize - 1) / chunkSize);
        start(id, fileName, content.size(), chunks, mediaType);
        // The last piece may be shorter than chunkSize, because mid() stops at the end of the
        // content.
        for (qsizetype i = 0; i < chunks; ++i)
            chunk(id, content.mid(i * chunkSize, chunkSize), int(i));
        complete(id);
    }

    // "status receivedBytes" of every transferStatus sent, in order.
    std::vector<std::string> statusLine() const
    {
        // at() throws when a key is absent, so a status without "status" or "receivedBytes" fails
        // the test instead of being skipped.
        std::vector<std::string> line;
        for (const auto &sent : m_sent)
            line.push_back(sent.body.at("status").get<std::string>() + " "
                           + std::to_string(sent.body.at("receivedBytes").get<std::int64_t>()));
        return line;
    }
    std::string lastMessage() const
    {
        // Gives an empty string both when nothing was sent and when the last body has no
        // "message".
        return m_sent.empty() ? std::string() : m_sent.back().body.value("message", std::string());
    }
    // Every file under the temporary root, relative to it.
    QStringList allFiles() const
    {
        QStringList files;
        // Hidden files are included because the temporary files start with a dot; without that
        // flag a leftover one would go unseen.
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_root.path()).relativeFilePath(it.next());
        // The iterator promises no order, so the list is sorted to make comparisons with a fixed
        // list stable.
        files.sort();
        return files;
    }
    QByteArray contentOf(const QString &name) const
    {
        // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the
        // file cannot be opened, the test is marked as failed and the result is empty.
        QFile file(QDir(m_inbox).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    // Declaration order matters here. m_inbox is computed from m_root, and m_transfers comes last
    // because its callbacks write to the vectors above it. Destruction runs in reverse, so
    // m_transfers goes while the records and the folder still exist.
    QTemporaryDir m_root;
    // Only the path is set here; the folder does not exist until an upload or a test creates it.
    QString m_inbox = m_root.filePath("inbox");
    ManualClock m_clock{fromEpochMs(1'700'000'000'123)};
    std::vector<Sent> m_sent;
    std::vector<std::string> m_clipboard;
    std::vector<std::string> m_log;
    // The last argument is the environment lookup. It finds nothing, so the fixture's object
    // cannot pick up the home folder of the machine running the tests.
    HostTransfers m_transfers{[this](const DataChannelMessage &message) {
                                  m_sent.push_back({message.type, message.data});
                              },
                              [this](const std::string &text) { m_clipboard.push_back(text); }, m_clock,
                              [](const char *) { return std::optional<std::string>(); }};
};

// Checks the content and also how often progress is reported: once at the start, after each eighth
// chunk, and after the last one.
TEST_F(HostTransfersTest, ChunkedUploadArrivesByteIdenticalWithStatusSequence)
{
    struct Row
    {
        const char *name;
        qsizetype size;
        qsizetype chunkSize;
        std::vector<std::string> statuses;
    };
    // 3 MiB is 64 chunks of 49,152 bytes, so the loop adds eight reports from 393216 up to
    // 3145728. The 64th chunk is both an eighth one and the last, and is reported once.
    std::vector<std::string> mebibytes = {"receiving 0"};
    for (int i = 1; i <= 8; ++i)
        mebibytes.push_back("receiving " + std::to_string(i * 8 * 49'152));
    mebibytes.push_back("completed 3145728");
    const Row rows[] = {
        {"3 MiB in 49,152-byte chunks", 3 * 1024 * 1024, 49'152, mebibytes},
        {"17 chunks", 170, 10, {"receiving 0", "receiving 80", "receiving 160", "receiving 170", "completed 170"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Leaves only this row's statuses in the record. The id "tx-1" can be used again because
        // the finished upload has been dropped.
        m_sent.clear();
        const QByteArray content = patterned(row.size);
        const std::string fileName = std::string(row.name) + ".bin";
        upload("tx-1", fileName, content, row.chunkSize);

        EXPECT_EQ(statusLine(), row.statuses);
        const QString saved = QDir(m_inbox).filePath(QString::fromStdString(fileName));
        EXPECT_EQ(lastMessage(), "Saved to " + QDir::toNativeSeparators(saved).toStdString());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of content.
        EXPECT_TRUE(contentOf(QString::fromStdString(fileName)) == content);
        EXPECT_EQ(HostTransfersParts::incomingTransferCount(m_transfers), 0u);
    }
    EXPECT_EQ(allFiles(), QStringList({"inbox/17 chunks.bin", "inbox/3 MiB in 49,152-byte chunks.bin"}));

    // Every status speaks in the same keys and order; "message" only when there is one.
    const Json &first = m_sent.front().body;
    // The record was cleared at the start of the last row, so the front message is the first
    // status of the 17-chunk upload.
    EXPECT_EQ(m_sent.front().type, DataMessageType::transferStatus);
    // Compares the serialized text, so a change in key order fails here even when the values are
    // the same.
    EXPECT_EQ(first.dump(), R"({"transferId":"tx-1","status":"receiving","fileName":"17 chunks.bin",)"
                            R"("mediaType":"file","totalBytes":170,"receivedBytes":0,"message":"Receiving"})");
}

// Sends encoded messages through the dispatcher instead of calling the handlers directly. The
// transferStatus saying "failed" is accepted but does not disturb the running upload, which still
// completes.
TEST_F(HostTransfersTest, WireMessagesAreRoutedByType)
{
    const char *wire[] = {
        R"({"t":"transferStart","d":{"transferId":"tx-w","fileName":"w.txt","mediaType":"file","totalBytes":3,"totalChunks":1}})",
        R"({"t":"transferChunk","d":{"transferId":"tx-w","index":0,"totalChunks":1,"data":"YWJj"}})",
        R"({"t":"transferStatus","d":{"transferId":"tx-w","status":"failed"}})",
        R"({"t":"transferComplete","d":{"transferId":"tx-w"}})",
        R"({"t":"clipboardTransfer","d":{"text":"hi"}})",
        R"({"t":"imageTransfer","d":{"data":"cG5n","fileName":"i.png"}})",
        R"({"t":"mediaTransfer","d":{"data":"bXA0","fileName":"m.mp4"}})",
    };
    for (const char *text : wire)
        EXPECT_TRUE(m_transfers.handleDataMessage(DataChannelMessage::decode(text))) << text;
    // A type that is not about transfers returns false, which tells the caller it was not handled
    // here.
    EXPECT_FALSE(m_transfers.handleDataMessage({.type = DataMessageType::heartbeat}));

    // Only the chunked upload is answered. The clipboard text and the two single-message files
    // produce no status.
    EXPECT_EQ(statusLine(), (std::vector<std::string>{"receiving 0", "receiving 3", "completed 3"}));
    EXPECT_EQ(m_clipboard, std::vector<std::string>{"hi"});
    EXPECT_EQ(allFiles(), QStringList({"inbox/i.png", "inbox/m.mp4", "inbox/w.txt"}));
}

// An empty file still needs one announced chunk, sent with no data. "receiving 0" appears twice:
// once for the start and once for that last chunk.
TEST_F(HostTransfersTest, EmptyUploadCreatesEmptyFile)
{
    start("tx-0", "empty.txt", 0, 1);
    chunk("tx-0", QByteArray());
    complete("tx-0");
    EXPECT_EQ(statusLine(), (std::vector<std::string>{"receiving 0", "receiving 0", "completed 0"}));
    EXPECT_EQ(allFiles(), QStringList({"inbox/empty.txt"}));
    EXPECT_TRUE(contentOf("empty.txt").isEmpty());
}

TEST_F(HostTransfersTest, NameCollisionTakesNextSuffixAndKeepsTheOriginal)
{
    // Nothing has been received yet, so the folder must be made before a file can be put in it.
    ASSERT_TRUE(QDir().mkpath(m_inbox));
    {
        // The inner scope closes the file, so its content is written out before the upload meets
        // it.
        QFile original(QDir(m_inbox).filePath("photo.jpg"));
        ASSERT_TRUE(original.open(QIODevice::WriteOnly));
        original.write("original");
    }
    upload("tx-1", "photo.jpg", "first", 100, "image");
    EXPECT_EQ(lastMessage(),
              "Saved to " + QDir::toNativeSeparators(QDir(m_inbox).filePath("photo-1.jpg")).toStdString());
    // With photo.jpg and photo-1.jpg both taken, the search goes on to 2. The number goes before
    // the extension, so the file type is kept.
    upload("tx-2", "photo.jpg", "second", 100, "image");
    EXPECT_EQ(contentOf("photo.jpg"), "original");
    EXPECT_EQ(contentOf("photo-1.jpg"), "first");
    EXPECT_EQ(contentOf("photo-2.jpg"), "second");
}

// Covers parent steps, absolute paths, drive letters, network paths, device names, and names that
// are empty or only dots. Each must still complete, as one file directly in the folder.
TEST_F(HostTransfersTest, HostileNamesAndIdsStayInsideTheReceiveFolder)
{
    const char *names[] = {
        "../../x", "..\\..\\y.txt", "/tmp/abs.txt", "C:\\Windows\\win.ini",  "D:z.txt", "", ".", "..", "...",
        "CON",     "nul.txt",       "trail. ",      "\\\\host\\share\\s.txt"};
    int n = 0;
    for (const char *name : names) {
        // The id also holds path separators and parent steps, because the temporary file is named
        // after it.
        const std::string id = "../..\\id/" + std::to_string(n++);
        start(id, name, 3, 1);
        // The temporary file lies directly in the folder whatever the id holds.
        const QStringList temp = QDir(m_inbox).entryList({".bruneld-transfer-*"}, QDir::Files | QDir::Hidden);
        // A count of one also shows that the temporary files of earlier rounds are gone.
        EXPECT_EQ(temp.size(), 1) << name;
        chunk(id, "abc");
        complete(id);
        EXPECT_EQ(m_sent.back().body.at("status"), "completed") << name << ": " << lastMessage();
        // With the clock moved on, a name built from the time differs from round to round.
        m_clock.advance(std::chrono::milliseconds(1));
    }
    const QStringList files = allFiles();
    // One file per name: no upload replaced another's file.
    EXPECT_EQ(files.size(), int(std::size(names)));
    // A single slash after "inbox" rules out subfolders as well as paths that leave the folder.
    for (const QString &file : files)
        EXPECT_TRUE(file.startsWith("inbox/") && file.count('/') == 1) << file.toStdString();
    // Only the last path part of "../../x" survives. Device names get a leading underscore, with
    // or without an extension, and the colon in "D:z.txt" is replaced, so it is not read as a
    // drive.
    EXPECT_TRUE(files.contains("inbox/x"));
    EXPECT_TRUE(files.contains("inbox/_CON"));
    EXPECT_TRUE(files.contains("inbox/_nul.txt"));
    EXPECT_TRUE(files.contains("inbox/D_z.txt"));
}

TEST_F(HostTransfersTest, DisconnectMidUploadRemovesTemporaryFileAndAnswersNothing)
{
    start("tx-a", "a.bin", 30, 3);
    start("tx-b", "b.bin", 30, 3);
    chunk("tx-a", patterned(10));
    chunk("tx-b", patterned(10));
    // Two starts have been answered, but the chunks have not: each is the first of three, neither
    // an eighth nor the last.
    const auto sentBefore = m_sent.size();

    m_transfers.discardIncomingTransfers();
    EXPECT_EQ(m_sent.size(), sentBefore);
    EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(", ").toStdString();

    // What the vanished uploads still send later is ignored.
    chunk("tx-a", patterned(10));
    complete("tx-a");
    EXPECT_EQ(m_sent.size(), sentBefore);
    EXPECT_TRUE(allFiles().isEmpty());
}

TEST_F(HostTransfersTest, TextUploadReachesTheSystemClipboard)
{
    // A separate object is needed because the fixture's only records clipboard texts. It still
    // reports into m_sent, so the helpers work as usual. This test replaces the content of the
    // application's clipboard.
    HostTransfers transfers(
        [this](const DataChannelMessage &message) {
            m_sent.push_back({message.type, message.data});
        },
        HostTransfersParts::systemClipboard(), m_clock);
    transfers.setMediaReceiveDirectoryPath(m_inbox.toStdString());
    // The announced size is counted in UTF-8 bytes, not characters; "ü", "ß" and "✓" each take
    // more than one.
    const QByteArray text = QStringLiteral("Grüße aus dem Telefon ✓").toUtf8();
    transfers.handleTransferStart({{"transferId", "tx-t"},
                                   {"fileName", "clipboard.txt"},
                                   {"mediaType", " text "},
                                   {"totalBytes", text.size()},
                                   {"totalChunks", 1}});
    // Carries no "index", and the chunk is accepted without it.
    transfers.handleTransferChunk({{"transferId", "tx-t"}, {"data", text.toBase64().toStdString()}});
    transfers.handleTransferComplete({{"transferId", "tx-t"}});

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Grüße aus dem Telefon ✓"));
    EXPECT_EQ(m_sent.back().body.at("status"), "completed");
    EXPECT_EQ(lastMessage(), "Clipboard text copied on host");
    EXPECT_TRUE(allFiles().isEmpty());
}

// Only the first of the four calls counts. Empty text, a number and a body that is not an object
// leave the clipboard and the log untouched.
TEST_F(HostTransfersTest, ClipboardTransferPutsTextOnClipboardWithoutAnswer)
{
    m_transfers.handleClipboardTransfer({{"text", "héllo"}});
    m_transfers.handleClipboardTransfer({{"text", ""}});
    m_transfers.handleClipboardTransfer({{"text", 42}});
    m_transfers.handleClipboardTransfer(Json::array({1, 2}));
    EXPECT_EQ(m_clipboard, std::vector<std::string>{"héllo"});
    // "héllo" is 6 bytes in UTF-8, so the logged 5 counts characters.
    EXPECT_EQ(m_log, std::vector<std::string>{"[Host] Received clipboard text (5 chars)"});
    EXPECT_TRUE(m_sent.empty());
}

// Each row ends in exactly one "failed", which carries the bytes accepted up to then. What is sent
// after it finds no upload and gets no answer.
TEST_F(HostTransfersTest, FailuresAnswerFailedAndLeaveNoFileBehind)
{
    struct Row
    {
        const char *name;
        std::int64_t totalBytes;
        std::int64_t totalChunks;
        std::vector<std::string> chunks; // Base64 texts as sent
        std::string message;
        std::vector<std::string> statuses;
    };
    const std::string ten = patterned(10).toBase64().toStdString();
    // In the first row 10 + 10 exceeds 15, so the second chunk is refused whole and the count
    // stays at 10. In the third the single announced chunk is reported as the last, then one more
    // arrives. The next row has all its bytes already, so the empty extra chunk fails on the count
    // alone. In the fifth the number of chunks is right but 10 bytes are missing, which shows only
    // at completion.
    const Row rows[] = {
        {"more bytes than announced",
         15,
         2,
         {ten, ten},
         "Chunk receive failed: more than the announced 15 bytes",
         {"receiving 0", "failed 10"}},
        {"3 of 4 chunks", 40, 4, {ten, ten, ten}, "Transfer incomplete (30/40 bytes)", {"receiving 0", "failed 30"}},
        {"more chunks than announced",
         20,
         1,
         {ten, ten},
         "Too many chunks",
         {"receiving 0", "receiving 10", "failed 10"}},
        {"an empty third chunk for two",
         20,
         2,
         {ten, ten, ""},
         "Too many chunks",
         {"receiving 0", "receiving 20", "failed 20"}},
        {"two chunks of two, one short",
         20,
         2,
         {ten, ""},
         "Transfer incomplete (10/20 bytes)",
         {"receiving 0", "receiving 10", "failed 10"}},
        {"garbage Base64",
         10,
         1,
         {"!!not base64!!"},
         "Chunk receive failed: invalid Base64 data",
         {"receiving 0", "failed 0"}},
        {"no chunks announced", 10, 0, {}, "Invalid transfer metadata", {"failed 0"}},
        {"negative size", -1, 1, {}, "Invalid transfer metadata", {"failed 0"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_sent.clear();
        start("tx-f", "f.bin", row.totalBytes, row.totalChunks);
        for (const auto &data : row.chunks)
            m_transfers.handleTransferChunk({{"transferId", "tx-f"}, {"data", data}});
        // Sent even when a chunk or the start has already failed, to show that completion adds no
        // second answer.
        complete("tx-f");
        EXPECT_EQ(statusLine(), row.statuses);
        EXPECT_EQ(lastMessage(), row.message);
        EXPECT_EQ(m_sent.back().body.at("fileName"), "f.bin");
        // The announced size is echoed unchanged, even when it is -1.
        EXPECT_EQ(m_sent.back().body.at("totalBytes"), row.totalBytes);
        EXPECT_EQ(HostTransfersParts::incomingTransferCount(m_transfers), 0u);
        EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(", ").toStdString();
    }
}

TEST_F(HostTransfersTest, ATransferIdTooLongForAFileNameIsRefusedWithItsReason)
{
    // An id of exactly the limit must still work and come back in full; the loop below starts one
    // byte above it.
    const std::string longest(HostTransfers::maxTransferIdBytes, 'x');
    upload(longest, "ok.bin", "abc", 3);
    EXPECT_EQ(m_sent.back().body.at("status"), "completed");
    EXPECT_EQ(m_sent.back().body.at("transferId"), longest);

    for (std::size_t size : {HostTransfers::maxTransferIdBytes + 1, std::size_t(301)}) {
        SCOPED_TRACE(size);
        m_sent.clear();
        const std::string id(size, 'y');
        upload(id, "f.bin", "abc", 3);
        // Only the start is answered. The chunk and the completion that upload() sends afterwards
        // are ignored.
        EXPECT_EQ(statusLine(), std::vector<std::string>{"failed 0"});
        EXPECT_EQ(lastMessage(), "Transfer id longer than 128 bytes");
        EXPECT_EQ(m_sent.back().body.at("transferId"), id);
    }
    EXPECT_EQ(HostTransfersParts::incomingTransferCount(m_transfers), 0u);
    EXPECT_EQ(allFiles(), QStringList({"inbox/ok.bin"}));
}

// The expected index is the number of chunks accepted so far, so a gap, a repeat and a wrong first
// index all fail at once. With 4-byte parts, "failed 4" means that chunk 0 was taken and the next
// one refused.
TEST_F(HostTransfersTest, ChunkOutOfOrderFailsTheUpload)
{
    struct Row
    {
        const char *name;
        std::vector<Json> indexes; // as sent, one chunk each
        std::string message;
        std::vector<std::string> statuses;
    };
    const Row rows[] = {
        {"2, 0, 1",
         {2, 0, 1},
         "Chunk receive failed: chunk 2 arrived where chunk 0 was expected",
         {"receiving 0", "failed 0"}},
        {"0, 2",
         {0, 2},
         "Chunk receive failed: chunk 2 arrived where chunk 1 was expected",
         {"receiving 0", "failed 4"}},
        {"0, 0 repeated",
         {0, 0},
         "Chunk receive failed: chunk 0 arrived where chunk 1 was expected",
         {"receiving 0", "failed 4"}},
        {"index as text",
         {0, "x"},
         "Chunk receive failed: chunk ? arrived where chunk 1 was expected",
         {"receiving 0", "failed 4"}},
    };
    const QByteArray parts[] = {"AAAA", "BBBB", "CCCC"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_sent.clear();
        start("tx-o", "o.bin", 12, 3);
        for (const Json &index : row.indexes) {
            // For the index "x" the data is the right second part, so the index alone causes the
            // failure.
            const QByteArray &part = index.is_number() ? parts[index.get<int>()] : parts[1];
            m_transfers.handleTransferChunk(
                {{"transferId", "tx-o"}, {"index", index}, {"data", part.toBase64().toStdString()}});
        }
        complete("tx-o");
        EXPECT_EQ(statusLine(), row.statuses);
        EXPECT_EQ(lastMessage(), row.message);
        EXPECT_TRUE(allFiles().isEmpty()) << allFiles().join(", ").toStdString();
    }

    // In order, strings of digits included, it arrives whole.
    m_sent.clear();
    start("tx-o", "o.bin", 12, 3);
    for (const Json &index : {Json(0), Json("1"), Json(2)})
        m_transfers.handleTransferChunk(
            {{"transferId", "tx-o"},
             {"index", index},
             {"data", parts[index.is_string() ? 1 : index.get<int>()].toBase64().toStdString()}});
    complete("tx-o");
    EXPECT_EQ(m_sent.back().body.at("status"), "completed");
    EXPECT_EQ(contentOf("o.bin"), "AAAABBBBCCCC");
}

// Feeds the same bodies to the handlers: none may throw, and none may leave a file.
TEST_F(HostTransfersTest, MessagesWithoutAMatchingUploadAreIgnored)
{
    const Json bodies[] = {
        Json::object(),
        Json::array({1}),
        Json(nullptr),
        Json(7),
        {{"transferId", "   "}},
        {{"transferId", nullptr}, {"totalBytes", 1}, {"totalChunks", 1}},
        {{"transferId", "tx-unknown"}, {"data", "YWJj"}},
        {{"transferId", Json::object({{"x", 1}})}, {"data", Json::array()}},
    };
    for (const Json &body : bodies) {
        m_transfers.handleTransferStart(body);
        m_transfers.handleTransferChunk(body);
        m_transfers.handleTransferComplete(body);
        // Objects are replaced by an empty one here, because a body with valid "data" would be
        // saved as a file and break the last check.
        m_transfers.handleMediaTransfer(body.is_object() ? Json::object() : body);
        m_transfers.handleClipboardTransfer(body);
    }
    // Only the starts with a non-blank id got this far; they announced nothing valid.
    EXPECT_EQ(statusLine(), (std::vector<std::string>{"failed 0", "failed 0"}));
    EXPECT_EQ(lastMessage(), "Invalid transfer metadata");
    EXPECT_TRUE(allFiles().isEmpty());
}

// The number 12, the text "12" and the padded " 12 " all name the same upload. Totals may be text
// with blanks, a null media type becomes "file", and the number 3.5 serves as a file name.
TEST_F(HostTransfersTest, OddlyTypedStartValuesAreReadLeniently)
{
    m_transfers.handleTransferStart(
        {{"transferId", 12}, {"fileName", 3.5}, {"mediaType", nullptr}, {"totalBytes", "3"}, {"totalChunks", " 1 "}});
    m_transfers.handleTransferChunk({{"transferId", "12"}, {"data", "YWJj"}});
    m_transfers.handleTransferComplete({{"transferId", " 12 "}});
    EXPECT_EQ(statusLine(), (std::vector<std::string>{"receiving 0", "receiving 3", "completed 3"}));
    EXPECT_EQ(m_sent.back().body.at("mediaType"), "file");
    EXPECT_EQ(contentOf("3.5"), "abc");
}

// The second start drops the 3 bytes already received and expects index 0 again. If they were
// kept, the content would be "oldnew" or the upload would fail for its size.
TEST_F(HostTransfersTest, RestartWithSameIdBeginsAfresh)
{
    start("tx-r", "r.bin", 6, 2);
    chunk("tx-r", "old");
    start("tx-r", "r.bin", 3, 1);
    chunk("tx-r", "new");
    complete("tx-r");
    EXPECT_EQ(lastMessage().substr(0, 9), "Saved to ");
    EXPECT_EQ(contentOf("r.bin"), "new");
    EXPECT_EQ(allFiles(), QStringList({"inbox/r.bin"}));
}

TEST_F(HostTransfersTest, StartThatCannotOpenItsFolderFails)
{
    // An ordinary file stands where the folder should be, so creating the folder fails.
    QFile blocker(m_root.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_transfers.setMediaReceiveDirectoryPath(blocker.fileName().toStdString());
    m_transfers.handleTransferStart(
        {{"transferId", "tx-x"}, {"mediaType", "image"}, {"totalBytes", 3}, {"totalChunks", 1}});
    EXPECT_EQ(statusLine(), std::vector<std::string>{"failed 0"});
    // Only the beginning is compared, since the rest depends on the temporary path.
    EXPECT_TRUE(lastMessage().starts_with("Could not start receiving: Cannot create folder "));
    // Without a "fileName" the failure names the id.
    EXPECT_EQ(m_sent.back().body.at("fileName"), "tx-x");
    EXPECT_EQ(HostTransfersParts::incomingTransferCount(m_transfers), 0u);
}

// Fills every slot with uploads that are started but never completed. The one above the limit is
// refused without pushing out a running one, and a known id replaces its own entry, so it needs no
// free slot.
TEST_F(HostTransfersTest, OpenUploadsAreLimited)
{
    for (std::size_t i = 0; i < HostTransfers::maxIncomingTransfers; ++i)
        start("tx-" + std::to_string(i), "a.bin", 1, 1);
    start("tx-over", "a.bin", 1, 1);
    EXPECT_EQ(lastMessage(), "Could not start receiving: too many uploads in progress");
    EXPECT_EQ(HostTransfersParts::incomingTransferCount(m_transfers), HostTransfers::maxIncomingTransfers);
    // A restart of a running one still works.
    start("tx-0", "a.bin", 1, 1);
    EXPECT_EQ(lastMessage(), "Receiving");
}

// "/" and ":" are made safe in the same way, so both ids lead to one temporary name. The second
// start is refused, and the first upload must still finish with its own content.
TEST_F(HostTransfersTest, IdsThatCollideAfterMakingThemSafeDoNotShareATemporaryFile)
{
    start("a/b", "one.bin", 3, 1);
    start("a:b", "two.bin", 3, 1);
    EXPECT_EQ(lastMessage(), "Could not start receiving: another upload uses the same temporary file");
    chunk("a/b", "one");
    complete("a/b");
    EXPECT_EQ(contentOf("one.bin"), "one");
}

// Results of single-message uploads go to the log only. Six messages give five lines, because
// empty data is passed over without a line or a file.
TEST_F(HostTransfersTest, SingleMessageUploadsAreSavedAndLogged)
{
    m_transfers.handleMediaTransfer(
        {{"data", QByteArray("png bytes").toBase64().toStdString()}, {"mediaType", "image"}});
    m_transfers.handleMediaTransfer(
        {{"data", QByteArray("clip").toBase64().toStdString()}, {"fileName", "../clip.mp4"}});
    m_transfers.handleMediaTransfer({{"data", "%%%"}, {"fileName", "bad.bin"}});
    m_transfers.handleMediaTransfer({{"data", 12}, {"fileName", "typed.bin"}});
    // A number as file name is an error here, while a chunked start accepts one.
    m_transfers.handleMediaTransfer({{"data", "YWJj"}, {"fileName", 12}});
    m_transfers.handleMediaTransfer({{"data", ""}, {"fileName", "empty.bin"}});

    const std::string png = "received-" + timed + ".png";
    const auto pathOf = [&](const char *name) {
        return QDir::toNativeSeparators(QDir(m_inbox).filePath(name)).toStdString();
    };
    // Must be an ASSERT: the lines below index up to 4 and would run past the end of a shorter
    // log.
    ASSERT_EQ(m_log.size(), 5u);
    // Without a file name the image is named after the clock's time. The second message has no
    // media type, so its line says "media", and "../" is cut from its name.
    EXPECT_EQ(m_log[0], "[Host] Saved image: " + pathOf(png.c_str()) + " (9 bytes)");
    EXPECT_EQ(m_log[1], "[Host] Saved media: " + pathOf("clip.mp4") + " (4 bytes)");
    EXPECT_EQ(m_log[2], "[Host] Media save error: invalid Base64 data");
    EXPECT_TRUE(m_log[3].starts_with("[Host] Media save error: "));
    EXPECT_TRUE(m_log[4].starts_with("[Host] Media save error: "));
    EXPECT_EQ(contentOf(QString::fromStdString(png)), "png bytes");
    EXPECT_EQ(allFiles(), QStringList({"inbox/clip.mp4", "inbox/" + QString::fromStdString(png)}));
    EXPECT_TRUE(m_sent.empty());
}

// One chunk was announced, so the null one must be counted for the upload to complete.
TEST_F(HostTransfersTest, NullChunkDataCountsAsEmpty)
{
    start("tx-n", "n.bin", 0, 1);
    m_transfers.handleTransferChunk({{"transferId", "tx-n"}, {"data", nullptr}});
    complete("tx-n");
    EXPECT_EQ(m_sent.back().body.at("status"), "completed");
    EXPECT_TRUE(contentOf("n.bin").isEmpty());
}

// A throwing callback must end as a log line or a "failed" status, never as an exception for the
// caller.
TEST_F(HostTransfersTest, FailingClipboardOrSenderNeverEscapesAHandler)
{
    // Captured by reference, so the sender can be made to fail partway through the test.
    bool sendThrows = false;
    HostTransfers transfers(
        [&](const DataChannelMessage &message) {
            // Records before throwing, so the attempted message can still be seen.
            m_sent.push_back({message.type, message.data});
            if (sendThrows)
                throw std::runtime_error("channel gone");
        },
        [](const std::string &) { throw std::runtime_error("clipboard busy"); }, m_clock);
    transfers.setMediaReceiveDirectoryPath(m_inbox.toStdString());

    transfers.handleClipboardTransfer({{"text", "x"}});
    EXPECT_EQ(m_log.back(), "[Host] Clipboard transfer error: clipboard busy");

    transfers.handleTransferStart(
        {{"transferId", "tx-c"}, {"mediaType", "text"}, {"totalBytes", 1}, {"totalChunks", 1}});
    transfers.handleTransferChunk({{"transferId", "tx-c"}, {"data", "eA=="}});
    transfers.handleTransferComplete({{"transferId", "tx-c"}});
    // The clipboard is written only at completion, so its error turns a fully received upload into
    // a failed one.
    EXPECT_EQ(lastMessage(), "Could not save transfer: clipboard busy");
    EXPECT_TRUE(allFiles().isEmpty());

    sendThrows = true;
    EXPECT_NO_THROW(transfers.handleTransferStart({{"transferId", "tx-d"}, {"totalBytes", 1}, {"totalChunks", 1}}));
    EXPECT_EQ(m_log.back(), "[Host] Transfer start error: channel gone");
    EXPECT_NO_THROW(transfers.handleTransferChunk({{"transferId", "tx-d"}, {"data", "eA=="}}));
    EXPECT_NO_THROW(transfers.handleTransferComplete({{"transferId", "tx-d"}}));
    // No entry may stay behind after a failed send, or it would keep taking up one of the limited
    // slots.
    EXPECT_EQ(HostTransfersParts::incomingTransferCount(transfers), 0u);
}

// The order of choice is the configured path, then USERPROFILE, then HOME, then the working
// directory. Each step adds a source that takes precedence over the one before. The callbacks can
// be empty because nothing is sent.
TEST(HostTransfersReceiveFolder, SettingThenUserProfileThenHomeThenWorkingDirectory)
{
    QTemporaryDir root;
    std::map<std::string, std::string> environment;
    // Looks into the map at each call, so later changes to it take effect without a new object.
    HostTransfers transfers({}, {}, Clock::system(), [&](const char *name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional(found->second);
    });
    const QString previous = QDir::currentPath();
    // The last fallback creates its folder in the working directory, so that is moved into the
    // temporary folder first.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    EXPECT_EQ(QDir(transfers.receiveDirectory()).absolutePath(), root.filePath("Quillet"));
    // Restored at once, since the working directory belongs to the whole process and root is
    // deleted at the end of the test.
    QDir::setCurrent(previous);

    environment["HOME"] = root.filePath("home").toStdString();
    // Set but empty counts as not set, so HOME is used.
    environment["USERPROFILE"] = "";
    EXPECT_EQ(transfers.receiveDirectory(), root.filePath("home/Quillet"));
    environment["USERPROFILE"] = root.filePath("profile").toStdString();
    EXPECT_EQ(transfers.receiveDirectory(), root.filePath("profile/Quillet"));
    // Asking for the folder also creates it, including missing parents, as "chosen/deep" shows
    // below.
    EXPECT_TRUE(QFileInfo(root.filePath("profile/Quillet")).isDir());

    transfers.setMediaReceiveDirectoryPath(" " + root.filePath("chosen/deep").toStdString() + "\t");
    EXPECT_EQ(transfers.receiveDirectory(), root.filePath("chosen/deep"));
    EXPECT_TRUE(QFileInfo(root.filePath("chosen/deep")).isDir());
    // A blank path trims to nothing and clears the setting, so the environment decides again.
    transfers.setMediaReceiveDirectoryPath("   ");
    EXPECT_EQ(transfers.mediaReceiveDirectoryPath(), "");
    EXPECT_EQ(transfers.receiveDirectory(), root.filePath("profile/Quillet"));
}

} // namespace
} // namespace bruneld
