// bruneld as the user starts it, with its own data folders, on the offscreen platform, inside
// the network namespace of run-in-namespace.sh (loopback only, port 9876 free).

#include "domain/json.h"
#include "domain/pairing_payload.h"
#include "domain/profile_bounds.h"
#include "infrastructure/signaling/signaling_client.h"
#include "state/host/host_transfers.h"

#include "e2e/host_process.h"
#include "e2e/host_status.h"
#include "state/host/host_transfers_parts.h"
#include "support/build_speed.h"
#include "support/qr_decode.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bruneld::test {
namespace {

constexpr const char *kStartedLine = "[Host] Signaling server started on wss://127.0.0.1:9876";

TEST(HostProcessTest, StartsHostingOnTheFixedPortAndAnswersStatus)
{
    HostProcess host(QStringLiteral(BRUNELD_HOST),
                     {.profileFile = R"({"id":"prof-e2e","name":"From the folder","actions":[]})"});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitForLine(kStartedLine)) << host.output();
    EXPECT_TRUE(host.hasLine("[App] Platform role: desktopHost (linux)")) << host.output();
    EXPECT_TRUE(host.hasLine("[Host] Loaded 1 profile file(s) from " + host.profilesFolder().toStdString()))
        << "the working directory's Profiles folder is read before hosting starts\n"
        << host.output();

    const HttpReply reply = getStatus();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(Json::parse(reply.body, nullptr, false), (Json{{"status", "ok"}, {"clients", 0}})) << reply.body;
    EXPECT_TRUE(host.running()) << host.output();
}

TEST(HostProcessTest, ShowsTheCurrentPairingCodeAsAQrCode)
{
    const QString screenshot = QStringLiteral(BRUNELD_SCREENSHOT);
    QFile::remove(screenshot);
    QTemporaryDir folders;
    auto host = std::make_unique<HostProcess>(QStringLiteral(BRUNELD_GRAB),
                                              HostProcess::Options{.arguments = {screenshot}, .root = folders.path()});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(host->waitForLine(kStartedLine)) << host->output();
    EXPECT_TRUE(host->hasLine("[Host] Profiles folder not found: " + host->profilesFolder().toStdString()))
        << host->output();
    const std::string written = "Screenshot written to " + screenshot.toStdString();
    ASSERT_TRUE(host->waitForLine(written)) << host->output();

    // The scan line crosses the code now and then: the program replaces the picture a few times,
    // and each time says so.
    std::optional<std::string> text;
    for (int picture = 1; !text && QTest::qWaitFor([&] { return host->countLines(written) >= picture; }, 10000);
         ++picture) {
        const QImage image(screenshot);
        ASSERT_FALSE(image.isNull());
        text = decodeQrCode(image);
    }
    ASSERT_TRUE(text) << "no QR code in " << screenshot.toStdString();
    const PairingPayload payload = PairingPayload::fromJson(*text);
    EXPECT_EQ(payload.version, 1);
    EXPECT_EQ(payload.hostId, "host-001");
    // The TLS address first, pinned by the certificate's fingerprint; the plain one after it.
    EXPECT_EQ(payload.urls, (std::vector<std::string>{"wss://127.0.0.1:9876", "http://127.0.0.1:9876"}));
    EXPECT_TRUE(PairingPayload::isFingerprint(payload.fingerprint)) << *text;
    EXPECT_TRUE(host->hasLine("[Server] TLS certificate SHA-256 " + payload.fingerprint)) << host->output();
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(payload.token)).isNull()) << payload.token;
    const auto secondsLeft =
        std::chrono::duration_cast<std::chrono::seconds>(payload.expiresAt - std::chrono::system_clock::now());
    EXPECT_GT(secondsLeft.count(), 1800 - 120);
    EXPECT_LE(secondsLeft.count(), 1800);

    // It is the session the host holds now: a phone with its token asks the user first.
    SignalingClient phone;
    runTask(phone.connect(payload.signalingUrl(), payload.fingerprint));
    EXPECT_TRUE(phone.isSecure());
    phone.send(
        SignalingMessage{.type = SignalingType::pairRequest,
                         .data = Json{{"token", payload.token}, {"deviceId", "mob-e2e"}, {"deviceName", "Scanner"}}});
    EXPECT_TRUE(host->waitForLine("[Host] Pair request from \"Scanner\" (id=mob-e2e), priority=true", 10000))
        << host->output();
    EXPECT_TRUE(host->waitForLine("[Host] New device → waiting for host approval", 10000)) << host->output();

    // The certificate lives beside the database, readable by its owner alone, and the next
    // start serves the same one.
    QDirIterator found(folders.path(), {QStringLiteral("signaling_identity.pem")}, QDir::Files,
                       QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    const QString certificate = found.next();
    EXPECT_TRUE(certificate.endsWith(QStringLiteral("/quillet/signaling_identity.pem"))) << certificate.toStdString();
    EXPECT_EQ(QFile::permissions(certificate),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_TRUE(QFile::exists(QFileInfo(certificate).dir().filePath(QStringLiteral("quillet.db"))));
    runTask(phone.disconnect());
    host.reset();
    HostProcess again(QStringLiteral(BRUNELD_HOST), {.root = folders.path()});
    ASSERT_TRUE(again.waitForLine(kStartedLine)) << again.output();
    EXPECT_TRUE(again.hasLine("[Server] TLS certificate SHA-256 " + payload.fingerprint)) << again.output();
    EXPECT_EQ(again.countLines("[Server] Made a new signaling certificate"), 0) << again.output();
}

// The namespace of run-in-namespace.sh has its own mounts: a tiny file system stands in for a
// full disk.
// A second handle on the host's database file, as another program would hold it.
class DatabaseHandle
{
public:
    explicit DatabaseHandle(const QString &file)
    {
        sqlite3_open_v2(file.toLocal8Bit().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~DatabaseHandle() { sqlite3_close_v2(m_db); }
    DatabaseHandle(const DatabaseHandle &) = delete;
    DatabaseHandle &operator=(const DatabaseHandle &) = delete;

    bool execute(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The stored name of the profile, "" when there is no such row.
    std::string profileName(const char *id)
    {
        sqlite3_stmt *statement = nullptr;
        std::string name;
        if (sqlite3_prepare_v2(m_db, "SELECT name FROM profiles WHERE id = ?", -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, id, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW)
                name = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return name;
    }

private:
    sqlite3 *m_db = nullptr;
};

TEST(HostProcessEndTest, SigtermWaitsForTheSaveOfAnEditNotStoredYet)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    HostProcess host(QStringLiteral(BRUNELD_HOST),
                     {.root = root.path(), .profileFile = R"({"id":"prof-end","name":"Before","actions":[]})"});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitForLine(kStartedLine)) << host.output();
    const QString file = root.filePath(QStringLiteral("XDG_DATA_HOME/Bruneld/quillet/quillet.db"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return DatabaseHandle(file).profileName("prof-end") == "Before"; }, 30000))
        << host.output();

    // Another program holds the write lock: the edit below stays in the host's memory only.
    DatabaseHandle other(file);
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
    {
        QFile deck(host.profilesFolder() + QStringLiteral("/deck.json"));
        ASSERT_TRUE(deck.open(QIODevice::WriteOnly | QIODevice::Truncate));
        deck.write(R"({"id":"prof-end","name":"Edited just before the end","actions":[]})");
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.output().find("[Host] Could not save the workspace") != std::string::npos; }, 30000))
        << host.output();

    host.terminate();
    ASSERT_TRUE(host.waitForLine("[App] Ending on SIGTERM")) << host.output();
    ASSERT_TRUE(other.execute("ROLLBACK"));
    ASSERT_TRUE(host.waitForExit(30000)) << host.output();
    EXPECT_EQ(host.exitCode(), 0) << host.output();
    EXPECT_EQ(DatabaseHandle(file).profileName("prof-end"), "Edited just before the end") << host.output();
}

// Uploads into a small tmpfs of the test's own: one announced past the setting's bound or past
// the free space (less the margin, less what running uploads still write) is refused at its start
// with a plain message and writes nothing; a disk that fills up meanwhile fails with the system's
// reason; every failure leaves nothing behind.
TEST(FullReceiveFolderTest, UploadsPastTheBoundOrTheFreeSpaceAreRefusedLeavingNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.path().toStdString();
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    constexpr int kMiB = 1024 * 1024;

    std::vector<DataChannelMessage> sent;
    HostTransfers transfers([&](const DataChannelMessage &message) { sent.push_back(message); },
                            [](const std::string &) {});
    transfers.setMediaReceiveDirectoryPath(path);
    const auto lastStatusOf = [&](const std::string &id) {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->data.value("transferId", std::string()) == id)
                return it->data;
        return Json();
    };
    const auto start = [&](const std::string &id, std::int64_t bytes, int chunks) {
        transfers.handleTransferStart(
            {{"transferId", id}, {"fileName", id + ".bin"}, {"totalBytes", bytes}, {"totalChunks", chunks}});
    };
    const auto send = [&](const std::string &id, const QByteArray &chunk, int count) {
        for (int i = 0; i < count; ++i)
            transfers.handleTransferChunk({{"transferId", id}, {"index", i}, {"data", chunk.toBase64().toStdString()}});
        transfers.handleTransferComplete({{"transferId", id}});
    };
    const auto folderEntries = [&] { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); };

    struct Row
    {
        const char *name;
        std::int64_t maxUploadBytes;
        std::int64_t announced;
        std::string message;
    };
    const Row refused[] = {
        {"past the bound", kMiB, 2 * kMiB, "The host takes files up to 1.0 MiB; this one is 2.0 MiB"},
        {"past the free space", HostTransfers::defaultMaxUploadBytes, 7 * kMiB + 4 * kMiB / 5,
         "Not enough free space in the host's receive folder: this file needs 7.8 MiB, "},
    };
    for (const Row &row : refused) {
        SCOPED_TRACE(row.name);
        transfers.setMaxUploadBytes(row.maxUploadBytes);
        start(row.name, row.announced, 1);
        const Json status = lastStatusOf(row.name);
        EXPECT_EQ(status.value("status", std::string()), "failed") << status.dump();
        EXPECT_TRUE(status.value("message", std::string()).starts_with(row.message)) << status.dump();
        EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(QLatin1Char(' ')).toStdString();
        // What the phone sends on regardless is dropped: the refused upload is forgotten.
        send(row.name, QByteArray(1000, 'x'), 1);
        EXPECT_EQ(HostTransfersParts::incomingTransferCount(transfers), 0u);
        EXPECT_TRUE(folderEntries().isEmpty());
    }
    transfers.setMaxUploadBytes(HostTransfers::defaultMaxUploadBytes);

    // A running upload holds the room it still needs: a second one that fits only without it is refused.
    start("first", 4 * kMiB, 4);
    start("second", 4 * kMiB, 4);
    EXPECT_EQ(lastStatusOf("first").value("status", std::string()), "receiving");
    EXPECT_TRUE(lastStatusOf("second").value("message", std::string()).starts_with("Not enough free space"))
        << lastStatusOf("second").dump();
    send("first", QByteArray(kMiB, 'x'), 4);
    EXPECT_EQ(lastStatusOf("first").value("status", std::string()), "completed") << lastStatusOf("first").dump();
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("first.bin"))));

    // The disk filled by someone else meanwhile: the write fails with the system's words.
    start("late", 2 * kMiB, 2);
    EXPECT_EQ(lastStatusOf("late").value("status", std::string()), "receiving");
    {
        QFile filler(folder.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    send("late", QByteArray(kMiB, 'x'), 2);
    EXPECT_EQ(lastStatusOf("late").value("message", std::string()), "Chunk receive failed: No space left on device")
        << lastStatusOf("late").dump();
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("filler")});
    ::umount2(path.c_str(), MNT_DETACH);
}

// A Profiles folder with a link to /dev/zero, a link to a FIFO nobody writes to and a file over
// the size bound: the start-up goes on, the good file is read, the others are named in the log.
TEST(HostProcessTest, StartsOverAProfilesFolderOfLinksAFifoAndAHugeFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/work/Profiles");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto at = [&](const char *name) { return (folder + QLatin1Char('/') + QLatin1String(name)).toStdString(); };
    ASSERT_EQ(::symlink("/dev/zero", at("zero.json").c_str()), 0);
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(at("pipe").c_str(), at("fifo.json").c_str()), 0);
    {
        QFile huge(QString::fromStdString(at("huge.json")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(50) * 1000 * 1000));
    }
    HostProcess host(QStringLiteral(BRUNELD_HOST),
                     {.root = root.path(), .profileFile = R"({"id":"prof-ok","name":"Good","actions":[]})"});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitForLine(kStartedLine)) << host.output();
    EXPECT_TRUE(host.hasLine("[Host] Loaded 1 profile file(s) from " + folder.toStdString())) << host.output();
    EXPECT_TRUE(host.hasLine("[Host] Left out profile file " + at("zero.json") + ": not a regular file"))
        << host.output();
    EXPECT_TRUE(host.hasLine("[Host] Left out profile file " + at("fifo.json") + ": not a regular file"))
        << host.output();
    EXPECT_TRUE(host.hasLine("[Host] Left out profile file " + at("huge.json") + ": larger than 8388608 bytes"))
        << host.output();
    EXPECT_EQ(getStatus().status, 200);
}

// A Profiles file at the action bound on the largest grid, one page of 16,384 tiles: the host
// answers /status within a second while the profile is chosen, shown, left and shown again.
TEST(HostProcessTest, KeepsAnsweringStatusWhileAProfileAtTheActionBoundIsShown)
{
    std::string file = R"({"id":"prof-bound","name":"At the bound","gridRows":128,"gridColumns":128,"actions":[)";
    for (std::size_t i = 0; i < kMaxProfileActions; ++i) {
        if (i > 0)
            file += ',';
        file += R"({"id":"a)" + std::to_string(i) + R"(","label":"Key )" + std::to_string(i)
                + R"(","kind":"keystroke","payload":{"value":"f1"}})";
    }
    file += "]}";
    HostProcess host(QStringLiteral(BRUNELD_E2E_HOST),
                     {.withInput = true, .profileFile = QByteArray::fromStdString(file)});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitForLine(kStartedLine)) << host.output();
    ASSERT_TRUE(host.hasLine("[Host] Loaded 1 profile file(s) from " + host.profilesFolder().toStdString()))
        << host.output();

    // Sends one hook command and asks for /status until its answer has come and for a few more
    // times after it, as the screen's refresh may follow the answer.
    std::chrono::milliseconds slowest{0};
    // The hook's answers when it gives up on a command.
    const auto failures = [&] { return host.countLines("No ") + host.countLines("Not shown "); };
    const auto step = [&](const std::string &command, const std::string &done) {
        const int before = host.countLines(done);
        const int failedBefore = failures();
        host.write(command);
        int after = 0;
        while (after < 5) {
            if (failures() > failedBefore)
                return false;
            const auto asked = std::chrono::steady_clock::now();
            const HttpReply reply = getStatus();
            slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - asked));
            if (reply.status != 200 || !host.running())
                return false;
            if (host.countLines(done) > before)
                ++after;
        }
        return true;
    };
    ASSERT_TRUE(step("click Profiles", "Clicked Profiles")) << host.output();
    ASSERT_TRUE(step("click profileSelector", "Clicked profileSelector")) << host.output();
    ASSERT_TRUE(step("menu At the bound", "Chose At the bound")) << host.output();
    ASSERT_TRUE(step("shows Selected Profile: At the bound", "Shown Selected Profile: At the bound")) << host.output();
    ASSERT_TRUE(step("click Pairing", "Clicked Pairing")) << host.output();
    ASSERT_TRUE(step("click Profiles", "Clicked Profiles")) << host.output();
    EXPECT_LT(slowest, forThisBuild(std::chrono::milliseconds(1000)));
}

// The command line through the real program: what it prints, its code, and no folder made
// for a line it cannot use (an unset variable in a script gives "--data-dir=").
TEST(HostCommandLineTest, HelpVersionAndMistakesEndAtOnceTouchingNoFolder)
{
    struct Row
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        std::string printed; // in the output for 0, in the errors otherwise
    };
    QTemporaryDir plain;
    ASSERT_TRUE(plain.isValid());
    QFile file(plain.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Row rows[] = {
        {"--help", {QStringLiteral("--help")}, 0, "Usage: bruneld [options]"},
        {"--version", {QStringLiteral("--version")}, 0, "bruneld 1.0.1"},
        {"unknown option", {QStringLiteral("--frobnicate")}, 2, "bruneld: Unknown option 'frobnicate'."},
        {"empty --data-dir", {QStringLiteral("--data-dir=")}, 2, "bruneld: --data-dir needs a folder"},
        {"--data-dir names a file", {QStringLiteral("--data-dir=") + file.fileName()}, 2, "it is not a folder"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        HostProcess host(QStringLiteral(BRUNELD_HOST), {.arguments = row.arguments, .root = root.path()});
        ASSERT_TRUE(host.started());
        ASSERT_TRUE(host.waitForExit(20000)) << host.output();
        EXPECT_EQ(host.exitCode(), row.exitCode) << host.output() << host.errors();
        const std::string &printed = row.exitCode == 0 ? host.output() : host.errors();
        EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
        // HostProcess made HOME and the XDG folders; the program added nothing under them.
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            EXPECT_TRUE(QDir(root.filePath(QString::fromLatin1(name))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
                << name;
    }
}

// Without a display, or with one that is not there, the program says so in its words.
TEST(HostCommandLineTest, NoDisplayIsSaidPlainlyAndEndsWithOne)
{
    for (const char *display : {"", ":9999"}) {
        SCOPED_TRACE(display);
        std::vector<std::pair<QString, QString>> environment{
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
        if (*display)
            environment.emplace_back(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        HostProcess host(QStringLiteral(BRUNELD_HOST), {.environment = environment});
        ASSERT_TRUE(host.started());
        ASSERT_TRUE(host.waitForExit(20000)) << host.output();
        EXPECT_EQ(host.exitCode(), 1) << host.errors();
        EXPECT_NE(host.errors().find("Bruneld needs a graphical display"), std::string::npos) << host.errors();
        EXPECT_EQ(host.errors().find("Reinstalling the application"), std::string::npos) << host.errors();
    }
}

// The log goes to a file in the data folder as well, every line single and bounded, beginning
// with the time; a run begins with a line that names it; a broken file is logged once until it
// changes.
TEST(HostCommandLineTest, TheLogIsKeptInTheDataFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A broken profile file whose parse error once carried the whole token into one log line.
    const QByteArray broken = R"({"id":"p1","name":")" + QByteArray(1000000, 'x');
    HostProcess host(QStringLiteral(BRUNELD_HOST), {.root = root.path(), .profileFile = broken});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitForLine(kStartedLine)) << host.output().substr(0, 4000);
    // Another file makes the folder read again: the broken one, unchanged, is not logged again.
    QFile other(host.profilesFolder() + QStringLiteral("/other.json"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(R"({"id":"p2","name":"Other","actions":[]})");
    other.close();
    ASSERT_TRUE(host.waitForLine("[Host] Loaded 1 profile file(s) from " + host.profilesFolder().toStdString()))
        << host.output().substr(0, 4000);
    QFile log(root.filePath(QStringLiteral("XDG_DATA_HOME/Bruneld/bruneld.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\["));
    for (const QByteArray &line : lines) {
        EXPECT_LT(line.size(), 4096) << line.left(200).toStdString();
        EXPECT_TRUE(time.match(QString::fromUtf8(line.left(40))).hasMatch()) << line.left(200).toStdString();
    }
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0].mid(24).toStdString(),
              "[App] Bruneld 1.0.1 starts as desktopHost with the data folder "
                  + root.filePath(QStringLiteral("XDG_DATA_HOME/Bruneld")).toStdString());
    EXPECT_TRUE(text.contains(" [App] Platform role: desktopHost (linux)\n")) << text.left(2000).toStdString();
    EXPECT_EQ(text.count("[Host] Failed to load profile from "), 1) << text.left(4000).toStdString();
    for (const QByteArray &line : QByteArray::fromStdString(host.output()).split('\n'))
        EXPECT_LT(line.size(), 4096) << line.left(200).toStdString();
}

} // namespace
} // namespace bruneld::test
