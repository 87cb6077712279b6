// The host as the user starts it, with its window and notification icon, on an X display with
// openbox, inside the network namespace of run-in-namespace.sh. A notification area (trayer)
// runs when a test starts one.

#include "domain/json.h"

#include "e2e/host_process.h"
#include "e2e/host_status.h"
#include "e2e/notification_area.h"
#include "e2e/window_grabs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace bruneld::test {
namespace {

// The tests take this line as the mark that the host is serving: it comes before the window, and a
// second host that was turned away never prints it. It has to stay equal to what the host writes.
constexpr const char *kStartedLine = "[Host] Signaling server started on wss://127.0.0.1:9876";

// trayer at the bottom of the display, until the object goes.
class NotificationArea
{
public:
    // Blocks until trayer runs and its area is found. A failure of either only leaves ready()
    // false, so a test asserts that before it starts the host.
    NotificationArea()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                         QStringLiteral("--height"), QStringLiteral("24")});
        m_ready = m_process.waitForStarted(10000) && waitForNotificationArea(10000);
    }
    ~NotificationArea()
    {
        // Asked to end first and killed after three seconds. The last wait collects the killed
        // process, so that the next test does not find this area still on the display.
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }
    // Zero while trayer is not running, as QProcess reports it.
    long pid() const { return long(m_process.processId()); }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Each test that sends the program lines with write() starts from these options. They are returned
// by value, so a test can add its own root, files or arguments.
HostProcess::Options onDisplayWithHooks()
{
    return {.onDisplay = true, .withInput = true};
}

// The window is shown only once the host is serving, and never before.
void expectShownAfterStartUp(HostProcess &host)
{
    // A failed ASSERT in a helper leaves the helper alone: the test is marked as failed, but its
    // caller goes on with the next line.
    ASSERT_TRUE(host.waitForLine(kStartedLine)) << host.output();
    ASSERT_TRUE(host.waitForLine("Window shown")) << host.output();
    EXPECT_GT(host.linePosition("Window shown"), host.linePosition(kStartedLine))
        << "the window stays hidden while the start-up runs\n"
        << host.output();
    // A second showing later on would still pass the order check above, so the count is checked by
    // itself.
    EXPECT_EQ(host.countLines("Window shown"), 1) << host.output();
}

// With an area, closing only hides the window and the icon's Exit is what ends the program. The
// next test sends the same close without an area and expects the program to end.
TEST(RunnerProcessTest, WithANotificationAreaCloseHidesAndExitEndsTheProgram)
{
    // Declared before the host and so destroyed after it: the area is there for the host's whole
    // run.
    const NotificationArea area;
    ASSERT_TRUE(area.ready()) << "trayer did not take the notification area";
    HostProcess host(QStringLiteral(BRUNELD_E2E_HOST), onDisplayWithHooks());
    ASSERT_TRUE(host.started());
    expectShownAfterStartUp(host);
    // Embedding takes a talk between two other processes, so it is polled for instead of checked
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return embeddedWindows(long(host.pid()), area.pid()) > 0; }, 10000))
        << "the host's icon is in the notification area";
    // The picture, not a blank square: the icon's colours on the area's background.
    IconPicture icon;
    // An embedded icon may still be unpainted, so it is read again until it has more than 8
    // colours. The last reading stays in `icon` for the failure message and for the file saved
    // below.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            icon = embeddedIconPicture(long(host.pid()), area.pid());
            return icon.colours() > 8;
        },
        10000))
        << "the icon shows " << icon.colours() << " colours";
    // The pixels lie row by row: in an icon 24 wide, x = 3 and y = 2 is entry 2 * 24 + 3 = 51. The
    // file is four times as large, 96 wide for that icon, to be easy to look at.
    if (icon.width > 0) {
        QImage picture(icon.width, icon.height, QImage::Format_RGB32);
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x)
                picture.setPixel(x, y, 0xFF000000u | icon.rgb[std::size_t(y * icon.width + x)]);
        QDir().mkpath(QStringLiteral(BRUNELD_SCREENSHOTS));
        EXPECT_TRUE(picture.scaled(icon.width * 4, icon.height * 4)
                        .save(QStringLiteral(BRUNELD_SCREENSHOTS "/host_tray_icon.png")));
    }

    host.write("close");
    ASSERT_TRUE(host.waitForLine("Window hidden")) << host.output();
    // Answered after the hide: a host that ended with its window would be gone by then.
    const HttpReply reply = getStatus();
    EXPECT_EQ(reply.status, 200) << "the host goes on serving while hidden";
    // Parsing without exceptions turns a malformed body into a discarded value, which fails the
    // comparison and prints the body instead of throwing out of the test.
    EXPECT_EQ(Json::parse(reply.body, nullptr, false), (Json{{"status", "ok"}, {"clients", 0}})) << reply.body;
    EXPECT_TRUE(host.running()) << host.output();

    host.write("tray Exit");
    ASSERT_TRUE(host.waitForExit(15000)) << host.output();
    EXPECT_EQ(host.exitCode(), 0) << host.output();
    EXPECT_TRUE(host.hasLine("[App] Exit from the notification icon")) << host.output();
}

// Relies on no notification area being left on the display by an earlier test; with one, the close
// would only hide the window and the wait for the exit would run out.
TEST(RunnerProcessTest, WithoutANotificationAreaCloseEndsTheProgram)
{
    HostProcess host(QStringLiteral(BRUNELD_E2E_HOST), onDisplayWithHooks());
    ASSERT_TRUE(host.started());
    expectShownAfterStartUp(host);
    host.write("close");
    ASSERT_TRUE(host.waitForExit(15000)) << host.output();
    EXPECT_EQ(host.exitCode(), 0) << host.output();
    EXPECT_TRUE(host.hasLine("Closing")) << host.output();
}

// Grabbed by another X client from the moment the window is mapped, every picture of its area
// shows the painted screen: no black, unpainted stretch before the first frame reaches it.
TEST(RunnerProcessTest, TheWindowShowsItsFirstFrameFromTheMomentItIsMapped)
{
    HostProcess host(QStringLiteral(BRUNELD_E2E_HOST), onDisplayWithHooks());
    ASSERT_TRUE(host.started());
    // Called straight after the start, before anything is awaited from the host: waiting for
    // "Window shown" first would lose the moments this test is about. It blocks for up to 60 s
    // until the window appears, then watches it for 1.5 s.
    const std::vector<ScreenGrab> grabs = grabWindowFromItsMapping(long(host.pid()), 60000, 1500);
    ASSERT_TRUE(host.waitForLine("Window shown")) << host.output();
    // Also guards the calls of back() and front() below, which need at least one grab.
    ASSERT_GE(grabs.size(), 5u) << "the window was seen, and grabbed often enough to catch its first moments";
    // Dark means that the brightest of red, green and blue is below 48: 0x202020 has 32 and is
    // dark, while pure blue, 0x0000FF, has 255 and is not.
    const auto isDark = [](std::uint32_t rgb) {
        return std::max({(rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu, rgb & 0xFFu}) < 48u;
    };
    // The backdrop is light everywhere; only the QR code's modules and the darkest texts are dark.
    const ScreenGrab &settled = grabs.back();
    for (const ScreenGrab &grab : grabs) {
        if (grab.width != settled.width || grab.height != settled.height)
            continue; // the window manager still sizing it: its frame is checked once it has its size
        // Counts only pixels that are dark now and light once settled, so the QR code and the
        // texts do not add to it. Of 10000 sampled pixels fewer than 200 may differ so: 150 pass,
        // 250 fail.
        std::size_t dark = 0;
        for (std::size_t i = 0; i < grab.rgb.size(); ++i)
            dark += isDark(grab.rgb[i]) && !isDark(settled.rgb[i]) ? 1 : 0;
        EXPECT_LT(double(dark), 0.02 * double(grab.rgb.size()))
            << "the grab " << grab.atMs << " ms after the mapping shows " << dark << " of " << grab.rgb.size()
            << " sampled pixels dark that the settled window shows light";
    }
    // Saved even when a grab failed the check above, since EXPECT lets the test go on; the picture
    // then helps to see what was on the screen.
    const ScreenGrab &first = grabs.front();
    QImage picture(first.width, first.height, QImage::Format_RGB32);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            picture.setPixel(x, y, 0xFF000000u | first.rgb[std::size_t(y * first.width + x)]);
    QDir().mkpath(QStringLiteral(BRUNELD_SCREENSHOTS));
    EXPECT_TRUE(picture.save(QStringLiteral(BRUNELD_SCREENSHOTS "/host_first_grab.png")));
    std::printf("%zu grabs over %ld ms\n", grabs.size(), settled.atMs);
    // There is no notification area in this test, so closing the window ends the program.
    host.write("close");
    ASSERT_TRUE(host.waitForExit(15000)) << host.output();
}

TEST(RunnerProcessTest, ADamagedDatabaseIsNamedInAMessageLeftAsItIsAndEndsWithCodeOne)
{
    // A stored database that is no database stops the start-up.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Relative to the root, since the same path serves to plant the file through the options and
    // to read it back at the end.
    const QString relative = QStringLiteral("XDG_DATA_HOME/Bruneld/quillet/quillet.db");
    // These bytes lack the header an SQLite file begins with. They are kept to compare with the
    // file afterwards.
    const QByteArray damaged(4096, 'x');
    HostProcess::Options options = onDisplayWithHooks();
    options.root = root.path();
    options.files = {{relative, damaged}};
    HostProcess host(QStringLiteral(BRUNELD_E2E_HOST), options);
    ASSERT_TRUE(host.started());

    const std::string file = root.filePath(relative).toStdString();
    // A `shows` command is answered with a line that repeats its text after "Shown"; waiting for
    // that line gives the message time to come up.
    host.write("shows " + file);
    ASSERT_TRUE(host.waitForLine("Shown " + file)) << host.output();
    host.write("shows The file was left as it is.");
    ASSERT_TRUE(host.waitForLine("Shown The file was left as it is.")) << host.output();
    EXPECT_TRUE(host.running()) << "the message waits for the user\n" << host.output();
    // The exit is expected only after this click: the check before it found the program still
    // running behind its message.
    host.write("click Close");
    ASSERT_TRUE(host.waitForExit(30000)) << host.output();
    EXPECT_EQ(host.exitCode(), 1) << host.output();
    EXPECT_NE(host.output().find("[App] Start-up failed: "), std::string::npos) << host.output();
    EXPECT_FALSE(host.hasLine("Window shown")) << host.output();
    // Read back after the program has ended, so that a write made on its way out would be noticed
    // too.
    QFile stored(root.filePath(relative));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), damaged) << "the file is left as it was";
}

// One host per data folder: a second start says so and ends with 1, the first goes on serving.
// The phone role keeps a lock of its own, so a phone on the same folder still starts.
TEST(RunnerProcessTest, ASecondHostOnTheSameDataFolderSaysSoAndEnds)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // This host is only asked for its output and its status, so it gets neither the display nor
    // the input.
    HostProcess first(QStringLiteral(BRUNELD_E2E_HOST), {.root = root.path()});
    ASSERT_TRUE(first.started());
    // The second start waits for this line. Without it both would be starting at once, and either
    // could be the one turned away.
    ASSERT_TRUE(first.waitForLine(kStartedLine)) << first.output();

    HostProcess::Options options = onDisplayWithHooks();
    options.root = root.path();
    HostProcess second(QStringLiteral(BRUNELD_E2E_HOST), options);
    ASSERT_TRUE(second.started());
    second.write("shows Bruneld is already running with this data folder");
    ASSERT_TRUE(second.waitForLine("Shown Bruneld is already running with this data folder")) << second.output();
    second.write("click Close");
    ASSERT_TRUE(second.waitForExit(30000)) << second.output();
    EXPECT_EQ(second.exitCode(), 1) << second.output();
    EXPECT_FALSE(second.hasLine(kStartedLine)) << second.output();

    EXPECT_TRUE(first.running()) << first.output();
    // The second host has ended by now, so this answer comes from the first.
    EXPECT_EQ(getStatus().status, 200);
    HostProcess phone(QStringLiteral(BRUNELD_E2E_HOST),
                      {.arguments = {QStringLiteral("--role=mobile")}, .root = root.path()});
    ASSERT_TRUE(phone.started());
    // The id that follows is not known here, so the output is searched for the beginning of the
    // line.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return phone.output().find("[Mobile] Device id: ") != std::string::npos; }, 30000))
        << phone.output();
    EXPECT_TRUE(phone.running()) << phone.output();
}

// A start-up that fails names the cause in plain words and where the log is.
TEST(RunnerProcessTest, AFailedStartUpNamesItsCauseAndTheLog)
{
    // One cause of a failed start-up per row: `prepare` sets it up on disk before the host starts,
    // and `words` is the text its message has to show.
    struct Row
    {
        const char *name;
        // Given the data folder itself, except in the read-only row, which gets the quillet folder
        // below it.
        std::function<void(const QString &data)> prepare; // the Bruneld data folder, made
        std::string words;
    };
    const Row rows[] = {
        {"newer version",
         [](const QString &data) {
             QDir().mkpath(data + QStringLiteral("/quillet"));
             // SQLite keeps user_version in the file for the application's own use. Setting it
             // makes a valid database whose version alone is the reason to refuse it, unlike the
             // damaged file of the test above.
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open((data + QStringLiteral("/quillet/quillet.db")).toUtf8().constData(), &db),
                       SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         "its data file was written by a newer version of BRUNELD"},
        {"not a file", [](const QString &data) { QDir().mkpath(data + QStringLiteral("/quillet/quillet.db")); },
         "its data file is not a file"},
        {"read-only folder",
         [](const QString &data) {
             const std::string folder = data.toStdString();
             // A read-only remount needs a mount to act on, so the folder is first bound onto
             // itself and then remounted. Unlike permission bits, this also stops a privileged
             // process from writing.
             ASSERT_EQ(::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
             ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
                 << std::strerror(errno);
         },
         "its data folder cannot be written"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh root for each row, so that no file or lock of one case reaches the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString data = root.filePath(QStringLiteral("XDG_DATA_HOME/Bruneld"));
        QDir().mkpath(data);
        // The lock and the log need a place that can be written: the read-only case is its
        // database folder alone.
        const QString prepared = std::string(row.name) == "read-only folder" ? data + QStringLiteral("/quillet") : data;
        QDir().mkpath(prepared);
        row.prepare(prepared);
        HostProcess::Options options = onDisplayWithHooks();
        options.root = root.path();
        HostProcess host(QStringLiteral(BRUNELD_E2E_HOST), options);
        ASSERT_TRUE(host.started());
        host.write("shows " + row.words);
        // EXPECT, so that after a wrong text the row still closes the message and gets to the
        // unmount at its end.
        EXPECT_TRUE(host.waitForLine("Shown " + row.words)) << host.output();
        // Expected in the data folder in the read-only row too, because there only the quillet
        // folder below it is mounted read-only.
        const std::string log = "The log: " + (data + QStringLiteral("/bruneld.log")).toStdString();
        host.write("shows " + log);
        EXPECT_TRUE(host.waitForLine("Shown " + log)) << host.output();
        host.write("click Close");
        ASSERT_TRUE(host.waitForExit(30000)) << host.output();
        EXPECT_EQ(host.exitCode(), 1) << host.output();
        // Has to come before `root` goes out of scope: the temporary folder cannot be removed
        // while a read-only mount lies inside it. MNT_DETACH takes the mount away even if
        // something still uses it.
        if (std::string(row.name) == "read-only folder")
            ::umount2(prepared.toStdString().c_str(), MNT_DETACH);
    }
}

// A data folder that cannot be written is named with its cause, never taken for another
// program running on it, in both roles; the log then goes to the temporary folder. A phone in a
// folder it can only read still starts and says that nothing is kept.
TEST(RunnerProcessTest, AnUnwritableDataFolderIsNamedWithItsCauseNotAsAlreadyRunning)
{
    struct Row
    {
        const char *name;
        // Adds the mobile role to the arguments and makes phone.log the log that the message must
        // name.
        bool phone;
        // Makes the case under the root folder; gives the program's arguments.
        std::function<QStringList(const QString &root)> prepare;
        std::string words;
    };
    // Mounts the whole data folder read-only, not just the database's part, so the log has to go
    // elsewhere. It uses EXPECT because ASSERT returns without a value and does not compile in a
    // lambda that returns one.
    const auto readOnly = [](const QString &root) {
        const std::string folder = (root + QStringLiteral("/XDG_DATA_HOME/Bruneld")).toStdString();
        QDir().mkpath(QString::fromStdString(folder));
        EXPECT_EQ(::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        EXPECT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        // No arguments: the program is to find this folder by itself under the root.
        return QStringList();
    };
    // An empty file takes the name `data` inside the folder given as --data-dir, where the program
    // needs a folder of that name.
    const auto dataIsAFile = [](const QString &root) {
        QDir().mkpath(root + QStringLiteral("/dir"));
        QFile file(root + QStringLiteral("/dir/data"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QStringList{QStringLiteral("--data-dir=") + root + QStringLiteral("/dir")};
    };
    // The root is not used: /proc belongs to the kernel, and no folder can be made there even with
    // full privileges.
    const auto inProc = [](const QString &) { return QStringList{QStringLiteral("--data-dir=/proc/x")}; };
    // The texts are fragments of the messages: they leave out the root's path, which differs on
    // every run, and the first stops inside its parenthesis.
    const Row rows[] = {
        {"read-only folder", false, readOnly, "its data folder cannot be written (it is read-only"},
        {"data is a file", false, dataIsAFile, "/dir/data is not a folder"},
        {"a folder in /proc", false, inProc, "(it cannot be made in /proc)"},
        {"phone, data is a file", true, dataIsAFile, "/dir/data is not a folder"},
        {"phone, a folder in /proc", true, inProc, "(it cannot be made in /proc)"},
    };
    // Each row ends with an unmount; where nothing was mounted, that call just returns an error,
    // which is not looked at.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        HostProcess::Options options = onDisplayWithHooks();
        options.root = root.path();
        options.arguments = row.prepare(root.path());
        if (row.phone)
            options.arguments.push_back(QStringLiteral("--role=mobile"));
        // A temporary folder inside the root makes the log's path known to the test and keeps the
        // log of one row out of the next. It is made here so that it exists when the program
        // starts.
        QDir().mkpath(root.filePath(QStringLiteral("tmp")));
        options.environment.emplace_back(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
        HostProcess program(QStringLiteral(BRUNELD_E2E_HOST), options);
        ASSERT_TRUE(program.started());
        program.write("shows " + row.words);
        EXPECT_TRUE(program.waitForLine("Shown " + row.words)) << program.output();
        const std::string log = "The log: "
                                + root.filePath(row.phone ? QStringLiteral("tmp/Bruneld/phone.log")
                                                          : QStringLiteral("tmp/Bruneld/bruneld.log"))
                                      .toStdString();
        program.write("shows " + log);
        EXPECT_TRUE(program.waitForLine("Shown " + log)) << program.output();
        program.write("click Close");
        ASSERT_TRUE(program.waitForExit(30000)) << program.output();
        EXPECT_EQ(program.exitCode(), 1) << program.output();
        EXPECT_EQ(program.output().find("Already running"), std::string::npos) << program.output();
        ::umount2(root.filePath(QStringLiteral("XDG_DATA_HOME/Bruneld")).toStdString().c_str(), MNT_DETACH);
    }

    // The read-only folder again, now in the phone role. It stands outside the table because the
    // outcome differs: the window comes up and the program goes on running, where each row expects
    // a message and exit code 1.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    HostProcess::Options options = onDisplayWithHooks();
    options.root = root.path();
    options.arguments = readOnly(root.path());
    options.arguments.push_back(QStringLiteral("--role=mobile"));
    QDir().mkpath(root.filePath(QStringLiteral("tmp")));
    options.environment.emplace_back(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    HostProcess phone(QStringLiteral(BRUNELD_E2E_HOST), options);
    ASSERT_TRUE(phone.started());
    ASSERT_TRUE(phone.waitForLine("Window shown")) << phone.output();
    phone.write("shows This phone's data folder cannot be written: its settings");
    EXPECT_TRUE(phone.waitForLine("Shown This phone's data folder cannot be written: its settings")) << phone.output();
    EXPECT_TRUE(phone.running()) << phone.output();
    EXPECT_EQ(phone.output().find("Already running"), std::string::npos) << phone.output();
    // Still running here, unlike the programs in the rows, so it is stopped before its folder is
    // unmounted and the root removed.
    phone.stop();
    ::umount2(root.filePath(QStringLiteral("XDG_DATA_HOME/Bruneld")).toStdString().c_str(), MNT_DETACH);
}

} // namespace
} // namespace bruneld::test
