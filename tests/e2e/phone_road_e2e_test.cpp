// The phone-to-host road as the user walks it, with real programs on two screens and two network
// namespaces (with-phone-namespace.sh): the host (bruneld_e2e_host) on its X display at 198.18.0.1,
// the phone (bruneld_e2e_phone, the mobile role) on its own display at 198.18.0.2 with a real
// credential store. The phone's camera sees a picture of the host's screen; every touch on the
// phone is real pointer input (XTest, bruneld_xpointer) at the rectangle the phone reports for a
// widget. Pictures of both screens are written to BRUNELD_ROAD_SCREENS. Every packet on the link
// between them is recorded through the pairing and the first reconnects, and searched for the
// secrets a listener must not learn.

#include "domain/json.h"
#include "domain/pairing_payload.h"
#include "shared/identity/device_check_code.h"

#include "e2e/host_process.h"
#include "e2e/json_line_process.h"
#include "e2e/link_recorder.h"
#include "e2e/phone_side.h"
#include "e2e/stored_device.h"
#include "support/qr_decode.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace bruneld::test {
namespace {

constexpr const char *kHostStartedLine = "[Host] Signaling server started on wss://198.18.0.1:9876";
constexpr const char *kNewDeviceLine = "[Host] New device \xE2\x86\x92 waiting for host approval";
constexpr const char *kTrustedLine = "[Host] Device already trusted \xE2\x86\x92 auto-accept";
constexpr const char *kClientLeftLine = "[Host] Current client left: ";
constexpr const char *kPhoneLostLine = "[Mobile] Host connection lost: ";
// A link that dies without a word: consent freshness, then the 15-second grace, within this.
constexpr int kLostLinkMs = 45000;
constexpr int kWaitMs = 60000; // two Qt programs and WebRTC start slowly on a loaded machine
// XTest under openbox turns a release into a drag when the pointer moves again too soon.
constexpr int kSettleMs = 400;

Json roadProfile()
{
    Json trackpad = Json::object();
    trackpad["controlSurface"] = "trackpad";
    trackpad["tapActionId"] = "";
    trackpad["tapToClick"] = true;
    trackpad["clickPressure"] = 0.66;
    trackpad["gestureThreshold"] = 34;
    trackpad["rowSpan"] = 2;
    trackpad["columnSpan"] = 2;
    trackpad["useCase"] = "magicTrackpad";
    return Json{
        {"id", "prof-road"},
        {"name", "Road test"},
        {"gridRows", 3},
        {"gridColumns", 5},
        {"targetProcessName", "Photoshop.exe"},
        {"targetWindowTitle", "Photoshop"},
        {"focusBeforeAction", true},
        {"actions",
         {{{"id", "act-road-keys"}, {"label", "Road keys"}, {"kind", "keystroke"}, {"payload", {{"value", "ctrl+k"}}}},
          {{"id", "act-road-pad"}, {"label", "Road pad"}, {"kind", "keyLogic"}, {"payload", trackpad}}}}};
}

// Sends a hook command and waits for its answer: the first new line starting with one of the
// prefixes (or nothing when the program ends or time runs out).
std::optional<std::string> ask(HostProcess &program, const std::string &command,
                               const std::vector<std::string> &answers, int timeoutMs = kWaitMs)
{
    const std::size_t from = program.output().size();
    program.write(command);
    std::optional<std::string> found;
    (void)QTest::qWaitFor(
        [&] {
            const std::string &output = program.output();
            std::size_t start = output.rfind('\n', from == 0 ? 0 : from - 1);
            start = start == std::string::npos || from == 0 ? 0 : start + 1;
            for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string line = output.substr(start, end - start);
                for (const std::string &answer : answers)
                    if (line.starts_with(answer)) {
                        found = line;
                        return true;
                    }
            }
            return !program.running();
        },
        timeoutMs);
    return found;
}

std::optional<QRect> rectOf(HostProcess &phone, const std::string &label)
{
    const auto line = ask(phone, "rect " + label, {"Rect " + label + " ", "No widget " + label});
    if (!line || !line->starts_with("Rect "))
        return std::nullopt;
    std::istringstream numbers(line->substr(std::string("Rect " + label + " ").size()));
    int x = 0, y = 0, w = 0, h = 0;
    if (!(numbers >> x >> y >> w >> h) || w <= 0 || h <= 0)
        return std::nullopt;
    return QRect(x, y, w, h);
}

bool shows(HostProcess &program, const std::string &text)
{
    const auto line = ask(program, "shows " + text, {"Shown " + text, "Not shown " + text});
    return line && *line == "Shown " + text;
}

bool grab(HostProcess &program, const std::string &command, const QString &path, int timeoutMs = kWaitMs)
{
    const std::string file = path.toStdString();
    return ask(program, command + " " + file, {"Screenshot written to " + file}, timeoutMs).has_value();
}

// Whether some 43 characters of base64url text in `bytes` (a device secret's form) hash to the
// stored hash of a device secret.
bool holdsSecret(const QByteArray &bytes, const std::string &secretHash)
{
    constexpr qsizetype secretLength = 43;
    const auto isSecretCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    };
    qsizetype run = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        run = isSecretCharacter(bytes[i]) ? run + 1 : 0;
        if (run >= secretLength
            && QCryptographicHash::hash(bytes.mid(i - secretLength + 1, secretLength), QCryptographicHash::Sha256)
                       .toHex()
                       .toStdString()
                   == secretHash)
            return true;
    }
    return false;
}

std::optional<QPoint> parsePoint(const std::optional<std::string> &output, const std::string &word)
{
    if (!output || !output->starts_with(word + " "))
        return std::nullopt;
    std::istringstream numbers(output->substr(word.size() + 1));
    int x = 0, y = 0;
    if (!(numbers >> x >> y))
        return std::nullopt;
    return QPoint(x, y);
}

class PhoneRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        side = PhoneSide::fromEnvironment();
        if (!side.missing.isEmpty())
            GTEST_SKIP() << "no second network namespace for the phone: " << side.missing.toStdString();
        ASSERT_TRUE(hostFolders.isValid() && phoneFolders.isValid());
        screens = QStringLiteral(BRUNELD_ROAD_SCREENS);
        ASSERT_TRUE(QDir().mkpath(screens));
        // The program the test profile focuses, by process name and window title.
        const std::string targets = (hostFolders.path() + "/bin").toStdString();
        std::filesystem::create_directories(targets);
        keyWindowProgram = QString::fromStdString(targets + "/Photoshop.exe");
        std::filesystem::copy_file(BRUNELD_KEY_WINDOW, keyWindowProgram.toStdString());
    }

    std::unique_ptr<HostProcess> startHost()
    {
        return std::make_unique<HostProcess>(
            QStringLiteral(BRUNELD_E2E_HOST),
            HostProcess::Options{.root = hostFolders.path(),
                                 .onDisplay = true,
                                 .withInput = true,
                                 .profileFile = QByteArray::fromStdString(roadProfile().dump())});
    }

    std::unique_ptr<HostProcess> startPhone()
    {
        auto phone = std::make_unique<HostProcess>(QStringLiteral(BRUNELD_E2E_PHONE),
                                                   HostProcess::Options{.root = phoneFolders.path(),
                                                                        .onDisplay = true,
                                                                        .withInput = true,
                                                                        .environment = side.environment(),
                                                                        .networkNamespace = side.netns});
        return phone;
    }

    // A real tap on the phone's screen in the middle of the widget.
    ::testing::AssertionResult tap(HostProcess &phone, const std::string &label)
    {
        // A screen that has just been shown may still lay itself out (a card filled in, a scroll):
        // two answers in a row agree, each one standing still over the hook's own polls.
        auto rect = rectOf(phone, label);
        for (int tries = 0; rect && tries < 20; ++tries) {
            const auto again = rectOf(phone, label);
            if (again == rect)
                break;
            rect = again;
        }
        if (!rect)
            return ::testing::AssertionFailure() << "no widget " << label << "\n" << phone.output();
        std::string errors;
        const auto released =
            runTool(QStringLiteral(BRUNELD_XPOINTER),
                    {QStringLiteral("tap"), QString::number(rect->center().x()), QString::number(rect->center().y())},
                    &side, &errors);
        // The window manager's own clock: no event tells when a further move stops being a drag.
        QTest::qWait(kSettleMs);
        if (!released || !released->starts_with("Released at "))
            return ::testing::AssertionFailure() << "tap on " << label << " failed: " << errors;
        return ::testing::AssertionSuccess();
    }

    std::optional<QPoint> hostPointer()
    {
        return parsePoint(runTool(QStringLiteral(BRUNELD_XPOINTER), {QStringLiteral("where")}), "Pointer");
    }

    QString screen(const char *name) const { return screens + QLatin1Char('/') + QLatin1String(name) + ".png"; }
    QString screen(const std::string &name) const { return screen(name.c_str()); }

    // Taps the keystroke tile and waits until the window on the host's screen has had `count`
    // ctrl+k presses in all.
    ::testing::AssertionResult keysArrive(JsonLineProcess &window, HostProcess &host, HostProcess &phone, int count)
    {
        if (auto tapped = tap(phone, "deck-tile-act-road-keys"); !tapped)
            return tapped;
        const auto presses = [&] {
            const std::vector<Json> &lines = window.lines();
            return std::count_if(lines.begin(), lines.end(), [](const Json &line) {
                return line.value("keysym", std::string()) == "k" && line.value("control", false);
            });
        };
        if (QTest::qWaitFor([&] { return presses() >= count; }, kWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "press " << count << " did not arrive\n"
                                             << window.transcript() << host.output() << phone.output();
    }

    // Reconnect on the phone, accepted as trusted by this run of the host (its `trusted`-th time).
    ::testing::AssertionResult reconnectTrusted(HostProcess &host, HostProcess &phone, int trusted)
    {
        // Another phone's code out of date is not this one's rejection.
        const int staleBefore = host.countLines("[Host] Pairing code is not current");
        // A phone that lost its host still shows the deck; Reconnect is on the Pair tab.
        if (auto tapped = tap(phone, "mobile-nav-pair"); !tapped)
            return tapped;
        if (auto tapped = tap(phone, "Reconnect"); !tapped)
            return tapped;
        if (!QTest::qWaitFor([&] { return host.countLines(kTrustedLine) >= trusted; }, kWaitMs))
            return ::testing::AssertionFailure() << "not accepted as trusted\n" << host.output() << phone.output();
        if (host.countLines("[Host] Pairing code is not current") > staleBefore)
            return ::testing::AssertionFailure() << "rejected as unknown\n" << host.output();
        if (!rectOf(phone, "mobile-controller-deck"))
            return ::testing::AssertionFailure() << "no deck\n" << phone.output();
        return ::testing::AssertionSuccess();
    }

    // The phone's camera films the host's screen until the host has had `requests` new devices
    // ask in all.
    ::testing::AssertionResult filmHostCode(HostProcess &host, HostProcess &phone, int requests)
    {
        const QString hostScreen = screen("host-pairing");
        // The code's scan line crosses it now and then: a picture taken then does not read.
        if (QTest::qWaitFor(
                [&] {
                    return grab(host, "grab-screen", hostScreen)
                           && ask(phone, "camera " + hostScreen.toStdString(), {"Camera showing ", "No picture in "})
                                  .value_or("")
                                  .starts_with("Camera showing ")
                           && QTest::qWaitFor([&] { return host.countLines(kNewDeviceLine) >= requests; }, 3000);
                },
                kWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no pair request\n" << host.output() << phone.output();
    }

    // Clicks a button on the host's screen and waits for the hook's answer.
    static ::testing::AssertionResult clickOnHost(HostProcess &host, const std::string &label)
    {
        if (ask(host, "click " + label, {"Clicked " + label, "No button " + label}).value_or("") == "Clicked " + label)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no button " << label << " on the host\n" << host.output();
    }

    // The veth pair's host end down or up: every packet between the two sides is gone, or back.
    static bool setLink(bool up)
    {
        return runTool(QStringLiteral(BRUNELD_IP_TOOL),
                       {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("bruneld-host"),
                        up ? QStringLiteral("up") : QStringLiteral("down")})
            .has_value();
    }

    // Neither the pairing token nor the device secret crossed the link in a form a listener can
    // read, and what the phone sent, sent again from another address, is not taken as the phone.
    void checkRecordedLink(const LinkRecorder &recorder, HostProcess &host, const QString &pairingPicture)
    {
        EXPECT_EQ(recorder.dropped(), 0u) << "the recording has gaps";
        const std::vector<QByteArray> frames = recorder.frames();
        const auto payload = PairingPayload::tryParse(decodeQrCode(QImage(pairingPicture)).value_or(""));
        ASSERT_TRUE(payload) << "no pairing code in " << pairingPicture.toStdString();
        ASSERT_FALSE(payload->token.empty());
        EXPECT_TRUE(host.hasLine("[Server] TLS certificate SHA-256 " + payload->fingerprint)) << host.output();
        std::string secretHash;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const StoredDevice &device : storedDevices(hostDatabaseFile(hostFolders.path())))
                    if (device.trustLevel == "trusted" && !device.secretHash.empty())
                        secretHash = device.secretHash;
                return !secretHash.empty();
            },
            kWaitMs));
        // The search itself finds a secret in clear.
        ASSERT_TRUE(holdsSecret(
            "{\"deviceToken\":\"" + QByteArray(43, 'A') + "\"}",
            QCryptographicHash::hash(QByteArray(43, 'A'), QCryptographicHash::Sha256).toHex().toStdString()));

        QByteArray everything;
        for (const QByteArray &frame : frames)
            everything += frame;
        const auto streams = clientStreams(frames, "198.18.0.2", "198.18.0.1", 9876);
        std::cout << "recorded " << frames.size() << " frames, " << everything.size() << " bytes, " << streams.size()
                  << " signaling connections\n";
        // The pairing and three reconnects, each a connection of its own, each opening with TLS.
        EXPECT_GE(streams.size(), 4u);
        for (const auto &[port, stream] : streams)
            EXPECT_TRUE(stream.startsWith('\x16')) << "connection from port " << port << " is not TLS";
        EXPECT_FALSE(everything.contains(QByteArray::fromStdString(payload->token))) << "the pairing token";
        EXPECT_FALSE(holdsSecret(everything, secretHash)) << "the device secret";
        for (const char *word : {"pairRequest", "pairAccepted", "deviceToken", "sdpOffer", "iceCandidate"})
            EXPECT_FALSE(everything.contains(word)) << word << " in clear";

        // Each recorded connection sent again, from the host's own side of the link.
        const int trustedBefore = host.countLines(kTrustedLine);
        const int requestsBefore = host.countLines("[Host] Pair request from ");
        for (const auto &[port, stream] : streams) {
            QTcpSocket replay;
            replay.connectToHost(QStringLiteral("127.0.0.1"), 9876);
            ASSERT_TRUE(QTest::qWaitFor([&] { return replay.state() == QAbstractSocket::ConnectedState; }, 5000));
            replay.write(stream);
            // The host ends the connection when the handshake does not check out.
            EXPECT_TRUE(QTest::qWaitFor([&] { return replay.state() == QAbstractSocket::UnconnectedState; }, 15000))
                << "replay of the connection from port " << port << " stayed open";
        }
        // What the host logged before it answers a hook command is in its output by then.
        EXPECT_TRUE(ask(host, "frames", {"Backdrop frames "})) << host.output();
        EXPECT_EQ(host.countLines(kTrustedLine), trustedBefore) << host.output();
        EXPECT_EQ(host.countLines("[Host] Pair request from "), requestsBefore) << host.output();
    }

    PhoneSide side;
    QTemporaryDir hostFolders;
    QTemporaryDir phoneFolders;
    QString screens;
    QString keyWindowProgram;
};

TEST_F(PhoneRoadTest, PairsByCameraTapsKeysDragsThePointerAndReconnectsTrusted)
{
    JsonLineProcess keyWindow(keyWindowProgram, {QStringLiteral("Photoshop"), QStringLiteral("--keys")});
    ASSERT_TRUE(keyWindow.waitForPlainLine()) << keyWindow.transcript(); // mapped

    std::unique_ptr<HostProcess> host = startHost();
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(host->waitForLine(kHostStartedLine, kWaitMs)) << host->output();
    // The first frame may come a moment after the server is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grab(*host, "grab", screen("host-start"), 2000); }, kWaitMs))
        << host->output();

    // Every packet between the two sides, from the first pairing through the third reconnect.
    LinkRecorder recorder("bruneld-host");
    ASSERT_TRUE(recorder.error().empty()) << recorder.error();

    // First start of the phone: its camera films the host's screen, it asks, the host approves.
    std::unique_ptr<HostProcess> phone = startPhone();
    ASSERT_TRUE(phone->started());
    ASSERT_TRUE(phone->waitForLine("Window shown", kWaitMs)) << phone->output() << phone->errors();
    ASSERT_TRUE(filmHostCode(*host, *phone, 1));
    // Kept: after the host's restarts this code is out of date while its expiry is still ahead.
    const QString firstCode = screen("host-pairing-first");
    QFile::remove(firstCode);
    ASSERT_TRUE(QFile::copy(screen("host-pairing"), firstCode));
    EXPECT_TRUE(shows(*phone, "Waiting for approval")) << phone->output();
    {
        // Both screens show the same check: the code of the phone's exact id.
        const std::string output = host->output();
        const std::size_t request = output.find("[Host] Pair request from ");
        ASSERT_NE(request, std::string::npos) << output;
        const std::size_t idStart = output.find("(id=", request) + 4;
        const std::string id = output.substr(idStart, output.find(')', idStart) - idStart);
        ASSERT_FALSE(id.empty()) << output;
        const std::string check = deviceCheckCode(id);
        EXPECT_TRUE(shows(*phone, "Check that the host shows " + check)) << phone->output();
        EXPECT_TRUE(shows(*host, "Check that the phone shows " + check)) << host->output();
    }
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-waiting"))) << phone->output();
    EXPECT_TRUE(grab(*host, "grab-screen", screen("host-approval"))) << host->output();
    host->write("click Approve");
    ASSERT_TRUE(host->waitForLine("Clicked Approve", kWaitMs)) << host->output();
    ASSERT_TRUE(rectOf(*phone, "mobile-controller-deck")) << phone->output() << host->output();
    // The push is logged once its worker has handed it back, which may come after the phone shows
    // the deck; a hook command's answer after that shows what else was queued by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->countLines("[Host] Pushed ") > 0; }, kWaitMs)) << host->output();
    EXPECT_TRUE(ask(*host, "frames", {"Backdrop frames "})) << host->output();
    EXPECT_EQ(host->countLines("[Host] Pushed "), 1) << "one pairing, one push\n" << host->output();

    // To the test profile by taps: Settings, the profile list, its row, back to the deck.
    ASSERT_TRUE(tap(*phone, "mobile-nav-settings"));
    ASSERT_TRUE(tap(*phone, "settingsProfileToggle"));
    ASSERT_TRUE(tap(*phone, "settingsProfileRow-prof-road"));
    ASSERT_TRUE(tap(*phone, "mobile-nav-controller"));
    ASSERT_TRUE(rectOf(*phone, "deck-tile-act-road-pad")) << phone->output();
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-deck"))) << phone->output();

    // The keystroke tile: the window on the host's screen receives the keys.
    ASSERT_TRUE(tap(*phone, "deck-tile-act-road-keys"));
    const auto keys = keyWindow.waitFor(
        [](const Json &line) { return line.value("keysym", std::string()) == "k" && line.value("control", false); });
    EXPECT_TRUE(keys) << keyWindow.transcript() << host->output() << phone->output();

    // A drag to the right across the trackpad moves the host's pointer to the right.
    const auto pad = rectOf(*phone, "deck-tile-act-road-pad");
    ASSERT_TRUE(pad) << phone->output();
    const auto before = hostPointer();
    ASSERT_TRUE(before);
    const int y = pad->center().y();
    std::string errors;
    ASSERT_TRUE(runTool(QStringLiteral(BRUNELD_XPOINTER),
                        {QStringLiteral("drag"), QString::number(pad->left() + pad->width() / 5), QString::number(y),
                         QString::number(pad->right() - pad->width() / 5), QString::number(y), QStringLiteral("600"),
                         QStringLiteral("30")},
                        &side, &errors))
        << errors;
    std::optional<QPoint> after;
    (void)QTest::qWaitFor(
        [&] {
            after = hostPointer();
            return after && after->x() - before->x() >= 20;
        },
        10000);
    ASSERT_TRUE(after);
    EXPECT_GE(after->x() - before->x(), 20) << "from " << before->x() << "," << before->y() << "\n" << host->output();
    EXPECT_GT(after->x() - before->x(), std::abs(after->y() - before->y()));
    // A release may still be on its way.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return runTool(QStringLiteral(BRUNELD_XPOINTER), {QStringLiteral("buttons")}) == "Buttons 0\n"; },
        kWaitMs));
    EXPECT_TRUE(grab(*host, "grab-screen", screen("host-after-drag"))) << host->output();

    // The phone starts again, three times, with the same folders and keyring; each Reconnect
    // needs no approval, and the keys still reach the host's window.
    int presses = 1;
    int trusted = 0;
    for (int restart = 1; restart <= 3; ++restart) {
        SCOPED_TRACE("phone restart " + std::to_string(restart));
        phone.reset();
        phone = startPhone();
        ASSERT_TRUE(phone->waitForLine("Window shown", kWaitMs)) << phone->output() << phone->errors();
        ASSERT_TRUE(reconnectTrusted(*host, *phone, ++trusted));
        ASSERT_TRUE(keysArrive(keyWindow, *host, *phone, ++presses));
    }
    EXPECT_EQ(host->countLines("[Host] New device"), 1) << host->output();
    recorder.stop();
    ASSERT_NO_FATAL_FAILURE(checkRecordedLink(recorder, *host, screen("host-pairing")));
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-reconnected"))) << phone->output();
    EXPECT_TRUE(grab(*host, "grab-screen", screen("host-reconnected"))) << host->output();

    // The host starts again, twice; the phone that stayed asks again and is still trusted.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("host restart " + std::to_string(restart));
        // Told by the host as it ends, or finding its socket closed: either way the session ends.
        const auto ended = [&] {
            return phone->countLines(kPhoneLostLine) + phone->countLines("[Mobile] Signaling received: disconnect");
        };
        const int endedBefore = ended();
        host.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended() > endedBefore; }, kWaitMs)) << phone->output();
        // A host that quits says so, and the phone tells it apart from a lost link.
        EXPECT_TRUE(shows(*phone, "The host was closed")) << phone->output();
        host = startHost();
        ASSERT_TRUE(host->waitForLine(kHostStartedLine, kWaitMs)) << host->output();
        ASSERT_TRUE(reconnectTrusted(*host, *phone, 1));
        ASSERT_TRUE(keysArrive(keyWindow, *host, *phone, ++presses));
        EXPECT_EQ(host->countLines("[Host] New device"), 0) << host->output();
    }

    // The link is cut without a word: both sides notice within the bound.
    const int lostBefore = phone->countLines(kPhoneLostLine);
    ASSERT_TRUE(setLink(false));
    QElapsedTimer cut;
    cut.start();
    const bool phoneNoticed =
        QTest::qWaitFor([&] { return phone->countLines(kPhoneLostLine) > lostBefore; }, kLostLinkMs + 15000);
    const qint64 phoneMs = cut.elapsed();
    const bool hostNoticed =
        QTest::qWaitFor([&] { return host->countLines(kClientLeftLine) >= 1; }, kLostLinkMs + 15000 - int(phoneMs));
    const qint64 hostMs = cut.elapsed();
    EXPECT_TRUE(phoneNoticed) << phone->output();
    EXPECT_TRUE(hostNoticed) << host->output();
    EXPECT_LE(phoneMs, kLostLinkMs) << phone->output();
    EXPECT_LE(hostMs, kLostLinkMs) << host->output();
    // Which watch noticed it, for the record of the run.
    for (const std::string *output : {&phone->output(), &host->output()}) {
        std::istringstream lines(*output);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("[Rtc] Peer connection lost") || line.starts_with(kPhoneLostLine)
                || line.starts_with("[Host] Peer connection lost") || line.starts_with("[Host] Data channel closed"))
                std::cout << line << '\n';
    }
    std::cout << "noticed after " << phoneMs << " ms (phone), " << hostMs << " ms (host)\n";
    EXPECT_TRUE(shows(*phone, "Connection to the host was lost")) << phone->output();
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-link-lost"))) << phone->output();
    EXPECT_TRUE(grab(*host, "grab-screen", screen("host-link-lost"))) << host->output();

    // The link is back: Reconnect is accepted at once and a tap arrives.
    ASSERT_TRUE(setLink(true));
    ASSERT_TRUE(reconnectTrusted(*host, *phone, 2));
    EXPECT_TRUE(keysArrive(keyWindow, *host, *phone, ++presses));
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-link-back"))) << phone->output();

    // A second phone scans the code and is approved: the first is told another phone took over,
    // and its deck says it is offline.
    QTemporaryDir secondFolders;
    ASSERT_TRUE(secondFolders.isValid());
    auto second = std::make_unique<HostProcess>(QStringLiteral(BRUNELD_E2E_PHONE),
                                                HostProcess::Options{.root = secondFolders.path(),
                                                                     .onDisplay = true,
                                                                     .withInput = true,
                                                                     .environment = side.environment(),
                                                                     .networkNamespace = side.netns});
    ASSERT_TRUE(second->waitForLine("Window shown", kWaitMs)) << second->output() << second->errors();
    // The code filmed before the host's restarts: no one refused it, and the phone says to scan
    // the one the host shows now.
    ASSERT_EQ(ask(*second, "camera " + firstCode.toStdString(), {"Camera showing ", "No picture in "})
                  .value_or("")
                  .substr(0, 15),
              "Camera showing ")
        << second->output();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second->countLines("[Mobile] Pair REJECTED by host: the code is not current") >= 1; }, kWaitMs))
        << second->output() << host->output();
    EXPECT_TRUE(shows(*second, "This code is out of date. Scan the code the host shows now.")) << second->output();
    EXPECT_FALSE(shows(*second, "The host declined the connection request.")) << second->output();
    EXPECT_TRUE(grab(*second, "grab", screen("phone-code-out-of-date"))) << second->output();
    ASSERT_TRUE(tap(*second, "Try again"));
    // A served phone's host shows its profiles: its code is on the Pairing tab.
    ASSERT_TRUE(clickOnHost(*host, "Pairing"));
    ASSERT_TRUE(filmHostCode(*host, *second, 1));
    ASSERT_TRUE(clickOnHost(*host, "Approve"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return phone->countLines("[Mobile] Host ended the session: replaced") >= 1; }, kWaitMs))
        << phone->output() << host->output();
    EXPECT_TRUE(shows(*phone, "Another phone is now connected to the host")) << phone->output();
    // Its window only: the second phone's lies over it on the same screen until it ends.
    EXPECT_TRUE(grab(*phone, "grab", screen("phone-replaced"))) << phone->output();
    second.reset();
    EXPECT_EQ(phone->countLines(kPhoneLostLine), lostBefore + 1) << "a take-over is no lost link\n" << phone->output();
    EXPECT_TRUE(shows(*phone, "Not connected")) << phone->output();
    // A tap on the offline deck is answered.
    ASSERT_TRUE(tap(*phone, "deck-tile-act-road-keys"));
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-offline-tap"))) << phone->output();

    // The first phone takes its place back (trusted), and is then revoked on the host's screen.
    ASSERT_TRUE(reconnectTrusted(*host, *phone, 3));
    std::string phoneId;
    {
        std::istringstream lines(phone->output());
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("[Mobile] Device id: "))
                phoneId = line.substr(std::string("[Mobile] Device id: ").size());
    }
    ASSERT_FALSE(phoneId.empty()) << phone->output();
    ASSERT_TRUE(clickOnHost(*host, "Settings"));
    ASSERT_TRUE(clickOnHost(*host, "device-revoke-" + phoneId));
    ASSERT_TRUE(clickOnHost(*host, "Revoke"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return phone->countLines("[Mobile] Host ended the session: revoked") >= 1; }, kWaitMs))
        << phone->output() << host->output();
    EXPECT_TRUE(shows(*phone, "This phone was revoked on the host")) << phone->output();
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-revoked"))) << phone->output();
    EXPECT_EQ(phone->countLines(kPhoneLostLine), lostBefore + 1) << "a revoke is no lost link\n" << phone->output();

    // The host starts again on another port (its own is taken): Reconnect says it cannot reach it
    // and what to do.
    host.reset();
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(blocker, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(9876);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // The last host's connections may linger on the port (TIME_WAIT): taken over all the same.
    // Listening but never answering: the host cannot have the port, and the phone's attempt
    // there ends with its connect timeout.
    const int reuse = 1;
    ASSERT_EQ(::setsockopt(blocker, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse), 0);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0) << errno;
    ASSERT_EQ(::listen(blocker, 4), 0);
    host = startHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->countLines("[Host] Signaling server started on ") >= 1; }, kWaitMs))
        << host->output();
    EXPECT_EQ(host->countLines(kHostStartedLine), 0) << host->output();
    ASSERT_TRUE(tap(*phone, "mobile-nav-pair"));
    ASSERT_TRUE(tap(*phone, "Reconnect"));
    EXPECT_TRUE(shows(*phone, "Could not reach")) << phone->output();
    EXPECT_TRUE(shows(*phone, "Check that it is running and on the same network as this phone.")) << phone->output();
    EXPECT_TRUE(grab(*phone, "grab-screen", screen("phone-host-moved"))) << phone->output();
    ::close(blocker);
}

} // namespace
} // namespace bruneld::test
