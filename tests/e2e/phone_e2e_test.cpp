// The whole product road with real processes: bruneld on an X display (Xvfb with openbox) inside
// a network namespace of its own, the test phone pairing from the on-screen QR code, a window of
// a program named like the one a profile targets, and the host's folders in a temporary
// directory. The user's approval is a click on the host screen's Approve button, made through the
// test build's input hook (e2e_host_main.cpp).

#include "domain/json.h"

#include "e2e/host_process.h"
#include "e2e/json_line_process.h"
#include "e2e/stored_device.h"
#include "support/local_http_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bruneld::test {
namespace {

constexpr const char *kStartedLine = "[Host] Signaling server started on wss://127.0.0.1:9876";
constexpr int kWaitMs = 60000; // a loaded two-core machine starts a Qt program and WebRTC slowly

// Asks the host screen for a text, waiting for the answer.
bool shows(HostProcess &host, const std::string &text)
{
    host.write("shows " + text);
    const auto answered = [&] {
        host.output(); // reads what has arrived
        return host.hasLine("Shown " + text) || host.hasLine("Not shown " + text);
    };
    return QTest::qWaitFor(answered, kWaitMs) && host.hasLine("Shown " + text);
}

bool isEvent(const Json &line, const std::string &event)
{
    return line.value("event", std::string()) == event;
}

class PhoneEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.isValid());
        root = folders.path();
        receiveFolder = root + "/HOME/Quillet";
        // The program the Photoshop profile focuses, by process name and window title.
        const std::string targets = (root + "/bin").toStdString();
        std::filesystem::create_directories(targets);
        keyWindowProgram = QString::fromStdString(targets + "/Photoshop.exe");
        std::filesystem::copy_file(BRUNELD_KEY_WINDOW, keyWindowProgram.toStdString());
    }

    HostProcess::Options hostOptions() const { return {.root = root, .onDisplay = true, .withInput = true}; }

    QStringList phoneArguments(const QStringList &steps, const QString &secret = {}, bool plain = false) const
    {
        QStringList arguments{QStringLiteral("--qr"),          root + "/pairing.png",
                              QStringLiteral("--device-id"),   QStringLiteral("mob-e2e"),
                              QStringLiteral("--device-name"), QStringLiteral("E2E phone"),
                              QStringLiteral("--timeout-ms"),  QString::number(kWaitMs)};
        if (!secret.isEmpty())
            arguments << QStringLiteral("--device-secret") << secret;
        if (plain)
            arguments << QStringLiteral("--plain");
        return arguments + steps;
    }

    // Starts the host and writes the picture of its screen the phone scans.
    void startHost(std::unique_ptr<HostProcess> &host, const QByteArray &profileFile = {})
    {
        HostProcess::Options options = hostOptions();
        options.profileFile = profileFile;
        host = std::make_unique<HostProcess>(QStringLiteral(BRUNELD_E2E_HOST), options);
        ASSERT_TRUE(host->started());
        ASSERT_TRUE(host->waitForLine(kStartedLine, kWaitMs)) << host->output();
        const std::string picture = (root + "/pairing.png").toStdString();
        const std::string shown = (root + "/shown.png").toStdString();
        QFile::remove(root + "/pairing.png");
        // The first frame of the screen may come a moment after the server is up.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                host->write("grab " + shown);
                return host->waitForLine("Screenshot written to " + shown, 2000);
            },
            kWaitMs))
            << host->output();
        // A host that knows a trusted phone has moved on to Profiles: the code is on Pairing.
        host->write("click Pairing");
        ASSERT_TRUE(host->waitForLine("Clicked Pairing", kWaitMs)) << host->output();
        host->write("grab-qr " + picture);
        ASSERT_TRUE(host->waitForLine("Screenshot written to " + picture, kWaitMs)) << host->output();
    }

    // The device's row on the Settings tab reads "NAME, STATUS".
    bool showsDevice(HostProcess &host, const std::string &row)
    {
        host.write("click Settings");
        return shows(host, row);
    }

    QTemporaryDir folders;
    QString root;
    // The host's database file, wherever under the folders the host keeps it.
    std::string databaseFile() const { return hostDatabaseFile(root); }
    QString receiveFolder;
    QString keyWindowProgram;
};

TEST_F(PhoneEndToEndTest, PairsPressesUploadsLeavesAndComesBackTrusted)
{
    JsonLineProcess keyWindow(keyWindowProgram, {QStringLiteral("Photoshop"), QStringLiteral("--keys")});
    ASSERT_TRUE(keyWindow.waitForPlainLine()) << keyWindow.transcript(); // mapped

    std::unique_ptr<HostProcess> host;
    ASSERT_NO_FATAL_FAILURE(startHost(host));

    QFile upload(root + "/holiday photo.bin");
    ASSERT_TRUE(upload.open(QIODevice::WriteOnly));
    QByteArray content;
    for (int i = 0; i < 120000; ++i) // three chunks, the last one partial
        content.append(char('a' + i % 23));
    upload.write(content);
    upload.close();

    // First visit: a new phone, approved on the host screen.
    JsonLineProcess phone(
        QStringLiteral(BRUNELD_TEST_PHONE),
        phoneArguments({QStringLiteral("pair"), QStringLiteral("wait-sync"),
                        QStringLiteral("press:act-ps-001:prof-004"), QStringLiteral("upload:") + upload.fileName(),
                        QStringLiteral("disconnect")}));
    ASSERT_TRUE(host->waitForLine("[Host] New device → waiting for host approval", kWaitMs)) << host->output();
    host->write("click Approve");
    ASSERT_TRUE(host->waitForLine("Clicked Approve", kWaitMs)) << host->output();

    const auto accepted = phone.waitForEvent("pairAccepted");
    ASSERT_TRUE(accepted) << phone.transcript() << host->output();
    const std::string secret = accepted->value("deviceToken", std::string());
    EXPECT_FALSE(secret.empty());

    const auto sync = phone.waitFor([](const Json &line) { return isEvent(line, "profileSync"); });
    ASSERT_TRUE(sync) << phone.transcript() << host->output();
    EXPECT_EQ(sync->value("revision", 0), 42);
    EXPECT_EQ(sync->value("reason", std::string()), "connected");
    EXPECT_EQ(sync->at("profiles"), (Json{"prof-001", "prof-002", "prof-003", "prof-004", "prof-005", "prof-006"}));
    const auto timers = phone.waitForEvent("timerSync");
    ASSERT_TRUE(timers) << phone.transcript();
    EXPECT_EQ(timers->value("replace", false), true);

    const auto result = phone.waitForEvent("actionResult");
    ASSERT_TRUE(result) << phone.transcript() << host->output();
    EXPECT_EQ(result->value("success", false), true) << result->dump();
    const auto keys = keyWindow.waitFor(
        [](const Json &line) { return line.value("keysym", std::string()) == "z" && line.value("control", false); });
    EXPECT_TRUE(keys) << keyWindow.transcript() << host->output();

    const auto status = phone.waitForEvent("transferStatus");
    ASSERT_TRUE(status) << phone.transcript() << host->output();
    EXPECT_EQ(status->value("status", std::string()), "completed") << status->dump();
    QFile received(receiveFolder + "/holiday photo.bin");
    ASSERT_TRUE(received.open(QIODevice::ReadOnly)) << host->output();
    EXPECT_EQ(received.readAll(), content);
    EXPECT_TRUE(QDir(receiveFolder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")).isEmpty());

    ASSERT_EQ(phone.finish(), 0) << phone.transcript();

    // The host marks the device gone: on its screen, in its log and, once saved, in its database.
    EXPECT_TRUE(host->waitForLine("[Host] Current client left: mob-e2e", kWaitMs)) << host->output();
    EXPECT_TRUE(showsDevice(*host, "E2E phone, Offline")) << host->output();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto device = storedDevice(databaseFile(), "mob-e2e");
            return device && device->seen;
        },
        kWaitMs));
    const auto stored = storedDevice(databaseFile(), "mob-e2e");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->trustLevel, "trusted");
    EXPECT_FALSE(stored->secretHash.empty());
    EXPECT_EQ(stored->secretHash.find(secret), std::string::npos) << "the secret is stored in clear";

    // Second visit after a restart with the same folders: trusted, no approval asked.
    host->stop();
    ASSERT_NO_FATAL_FAILURE(startHost(host));
    EXPECT_TRUE(showsDevice(*host, "E2E phone, Offline")) << host->output();
    JsonLineProcess returning(
        QStringLiteral(BRUNELD_TEST_PHONE),
        phoneArguments({QStringLiteral("pair"), QStringLiteral("wait-sync"),
                        QStringLiteral("press:act-ps-001:prof-004"), QStringLiteral("sync-settings:prof-005"),
                        QStringLiteral("sleep:500"), QStringLiteral("disconnect")},
                       QString::fromStdString(secret)));
    EXPECT_TRUE(showsDevice(*host, "E2E phone, Connected")) << host->output();
    ASSERT_EQ(returning.finish(), 0) << returning.transcript() << host->output();
    EXPECT_TRUE(host->hasLine("[Host] Device already trusted → auto-accept")) << host->output();
    EXPECT_EQ(host->countLines("[Host] New device"), 0) << host->output();
    const auto again = returning.waitForEvent("profileSync");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("reason", std::string()), "connected");
    EXPECT_EQ(again->value("revision", 0), 42);
    const auto pressedAgain = returning.waitForEvent("actionResult");
    ASSERT_TRUE(pressedAgain);
    EXPECT_EQ(pressedAgain->value("success", false), true) << pressedAgain->dump();
    // The phone's own profile switch comes back to it alone, the revision unchanged.
    const auto switched = returning.waitFor([](const Json &line) {
        return isEvent(line, "profileSync") && line.value("reason", std::string()) == "deviceActiveProfileChanged";
    });
    ASSERT_TRUE(switched) << returning.transcript();
    EXPECT_EQ(switched->value("activeProfileId", std::string()), "prof-005");
    EXPECT_EQ(switched->value("revision", 0), 42);
}

// A phone that speaks no TLS still pairs, by the user's approval every time: over plain
// signaling the host hands out no secret and takes none.
TEST_F(PhoneEndToEndTest, APlainPhonePairsByApprovalEachTime)
{
    std::unique_ptr<HostProcess> host;
    ASSERT_NO_FATAL_FAILURE(startHost(host));
    const QStringList steps{QStringLiteral("pair"), QStringLiteral("wait-sync"), QStringLiteral("disconnect")};

    // A pinned phone first: its secret, offered again over plain signaling, counts for nothing.
    JsonLineProcess pinned(QStringLiteral(BRUNELD_TEST_PHONE), phoneArguments(steps));
    ASSERT_TRUE(host->waitForLine("[Host] New device → waiting for host approval", kWaitMs)) << host->output();
    host->write("click Approve");
    ASSERT_EQ(pinned.finish(), 0) << pinned.transcript() << host->output();
    const auto overTls = pinned.waitForEvent("connected");
    ASSERT_TRUE(overTls);
    EXPECT_EQ(overTls->value("secure", false), true) << overTls->dump();
    const std::string secret = pinned.waitForEvent("pairAccepted")->value("deviceToken", std::string());
    ASSERT_FALSE(secret.empty());
    ASSERT_TRUE(host->waitForLine("[Host] Current client left: mob-e2e", kWaitMs)) << host->output();

    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("plain visit " + std::to_string(visit));
        const int asked = host->countLines("[Host] New device → waiting for host approval");
        JsonLineProcess plain(QStringLiteral(BRUNELD_TEST_PHONE),
                              phoneArguments(steps, QString::fromStdString(secret), true));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return host->countLines("[Host] New device → waiting for host approval") > asked; }, kWaitMs))
            << plain.transcript() << host->output();
        EXPECT_TRUE(host->hasLine("[Host] Device secret over a plain connection → not accepted")) << host->output();
        host->write("click Approve");
        ASSERT_EQ(plain.finish(), 0) << plain.transcript() << host->output();
        const auto connected = plain.waitForEvent("connected");
        ASSERT_TRUE(connected);
        EXPECT_TRUE(connected->value("url", std::string()).starts_with("http://")) << connected->dump();
        EXPECT_EQ(connected->value("secure", true), false);
        EXPECT_EQ(plain.waitForEvent("pairAccepted")->value("deviceToken", std::string("?")), "");
        EXPECT_TRUE(plain.waitForEvent("profileSync"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return host->countLines("[Host] Current client left: mob-e2e") >= visit + 1; }, kWaitMs))
            << host->output();
    }
    EXPECT_EQ(host->countLines("[Host] Device already trusted → auto-accept"), 0) << host->output();
}

// Each press fetches the page anew inside the host process; pressing again and again (the
// same action and others) must leave it serving.
TEST_F(PhoneEndToEndTest, ScrapingActionsPressedAgainAndAgainInOneSession)
{
    LocalHttpServer pages;
    pages.route("/price",
                {.body = "<html><body><p>Preis: <span class=\"price\">1.234,50 \xE2\x82\xAC</span></p></body></html>",
                 .http10 = true});
    pages.route("/news", {.body = "<html><body><h1>Gr\xC3\xBC\xC3\x9F"
                                  "e aus K\xC3\xB6ln</h1></body></html>",
                          .http10 = true});
    const auto scraping = [](const char *id, const QString &url, const char *selector) {
        return Json{{"id", id},
                    {"label", id},
                    {"kind", "scraping"},
                    {"payload", {{"url", url.toStdString()}, {"selector", selector}, {"displayMode", "text"}}}};
    };
    const Json profile{
        {"id", "prof-scrape"},
        {"name", "Scraping"},
        {"actions",
         {scraping("act-price", pages.url("/price"), ".price"), scraping("act-news", pages.url("/news"), "h1")}}};

    std::unique_ptr<HostProcess> host;
    ASSERT_NO_FATAL_FAILURE(startHost(host, QByteArray::fromStdString(profile.dump())));
    QStringList steps{QStringLiteral("pair"), QStringLiteral("wait-sync")};
    for (int round = 0; round < 3; ++round)
        steps << QStringLiteral("press:act-price:prof-scrape") << QStringLiteral("press:act-price:prof-scrape")
              << QStringLiteral("press:act-news:prof-scrape");
    steps << QStringLiteral("disconnect");
    JsonLineProcess phone(QStringLiteral(BRUNELD_TEST_PHONE), phoneArguments(steps));
    ASSERT_TRUE(host->waitForLine("[Host] New device \xE2\x86\x92 waiting for host approval", kWaitMs))
        << host->output();
    host->write("click Approve");
    ASSERT_EQ(phone.finish(), 0) << phone.transcript() << host->output() << host->errors();

    int results = 0;
    const std::string price = "Scraped: 1.234,50 \xE2\x82\xAC";
    const std::string news = "Scraped: Gr\xC3\xBC\xC3\x9F"
                             "e aus K\xC3\xB6ln";
    for (const Json &line : phone.lines()) {
        if (!isEvent(line, "actionResult"))
            continue;
        ++results;
        EXPECT_EQ(line.value("success", false), true) << line.dump();
        EXPECT_EQ(line.value("message", std::string()),
                  line.value("actionId", std::string()) == "act-price" ? price : news)
            << line.dump();
    }
    EXPECT_EQ(results, 9) << phone.transcript();
    EXPECT_EQ(pages.requests().size(), 9);
    EXPECT_TRUE(host->running()) << host->output();
}

} // namespace
} // namespace bruneld::test
