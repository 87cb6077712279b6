/*
 * Runs a real host on loopback against a recorded desktop, an in-memory store and a peer session
 * that discards what it is given. A phone connects over a TLS WebSocket, pairs once and then sends
 * the input's frames, with the current token and secret filled in. A marker frame, recognised in
 * the host's log, tells when the earlier frames have been dealt with. After that, afterInput moves
 * the timers on and checks wheel clicks, device texts and written files before the next input.
 */
#include "host_harness.h"

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_support.h"

#include "domain/device.h"
#include "domain/single_line_text.h"
#include "infrastructure/signaling/envelope.h"
#include "shared/runtime/log.h"
#include "state/host_state_parts.h"
#include "state/seeds/seed_workspace.h"
#include "support/pending_pairing.h"
#include "support/run_task.h"

#include <QDir>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace bruneld::fuzz {

namespace {

using namespace std::chrono_literals;

// The recorded automation returns at once; a desktop backend clicks the wheel once per notch of
// 120 units, each click a round trip to the X server (measured: about 0.55 ms).
constexpr std::int64_t wheelDelta = 120;
constexpr double millisecondsPerNotch = 0.55;

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would keep finding a match.
void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// A fixed text is enough here: the session's coroutines finish without waiting and no WebRTC
// library takes part.
QCoro::Task<SessionDescription> CountingPeerSession::createOffer()
{
    co_return SessionDescription{.sdp = "v=0 fuzz offer", .type = "offer"};
}

QCoro::Task<void> CountingPeerSession::setRemoteAnswer(SessionDescription)
{
    co_return;
}

QCoro::Task<void> CountingPeerSession::addIceCandidate(IceCandidate)
{
    co_return;
}

// Refuses messages until openChannel and again after close; the count covers messages that passed
// both checks.
bool CountingPeerSession::send(const DataChannelMessage &message)
{
    if (!m_open)
        return false;
    // What the host sends must always travel: an object body, an encoding that decodes again.
    FUZZ_CHECK(message.data.is_object());
    FUZZ_CHECK(DataChannelMessage::decode(message.encode()).type == message.type);
    ++m_sent;
    return true;
}

QCoro::Task<void> CountingPeerSession::close()
{
    m_open = false;
    co_return;
}

void CountingPeerSession::openChannel()
{
    // Set before the signal, because a slot may send at once and would otherwise be refused.
    m_open = true;
    Q_EMIT dataChannelOpened();
}

// Loading yields nothing even after a save, so a host starts without paired devices; the saved
// entries stay in the maps.
QCoro::Task<std::vector<Device>> MemoryWorkspaceStore::loadDevices()
{
    co_return std::vector<Device>{};
}

QCoro::Task<std::vector<Profile>> MemoryWorkspaceStore::loadProfiles()
{
    co_return std::vector<Profile>{};
}

QCoro::Task<void> MemoryWorkspaceStore::saveDevice(Device device)
{
    // std::move is only a cast here: the id is read as the key before the assignment empties the
    // device. The same id replaces the earlier entry.
    m_devices[device.id] = std::move(device);
    co_return;
}

QCoro::Task<void> MemoryWorkspaceStore::saveProfile(Profile profile)
{
    m_profiles[profile.id] = std::move(profile);
    co_return;
}

QCoro::Task<void> MemoryWorkspaceStore::deleteDevice(std::string deviceId)
{
    m_devices.erase(deviceId);
    co_return;
}

QCoro::Task<void> MemoryWorkspaceStore::deleteProfile(std::string profileId)
{
    m_profiles.erase(profileId);
    co_return;
}

HostHarness::HostHarness()
{
    ensureApplication();
    const QString home = freshFolder(QStringLiteral("home"));
    m_receiveFolder = freshFolder(QStringLiteral("received"));

    HostState::Options options;
    // Port 0 lets the system pick a free port, so several fuzz processes can run side by side;
    // signalingPort gives the real one.
    options.signalingPort = 0;
    options.signalingListenAddress = "127.0.0.1";
    options.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
    options.certificateFile =
        (freshFolder(QStringLiteral("tls")) + QStringLiteral("/signaling_identity.pem")).toStdString();
    // The host owns the session and m_peer merely points at the latest one made. The lambda holds
    // this, so the harness must stay in place while the host can call it.
    options.makePeerSession = [this] {
        auto session = std::make_unique<CountingPeerSession>();
        m_peer = session.get();
        return session;
    };
    // The default receive folder and any other lookup stay inside the temporary folder.
    options.environment = [home](const char *name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME" || std::string_view(name) == "USERPROFILE")
            return home.toStdString();
        return std::nullopt;
    };
    m_host = createSeedHostState(m_timers, m_automation, std::move(options));
    m_host->setMediaReceiveDirectoryPath(m_receiveFolder.toStdString());
    test::runTask(m_host->initPersistence(m_store));
    test::runTask(m_host->startHosting());
    FUZZ_CHECK(m_peer != nullptr);
    FUZZ_CHECK(signalingPort(*m_host) != 0);
}

HostHarness::~HostHarness() = default;

// The order matters: due timers and queued events run first so that their effects are checked too,
// and the recorded calls are cleared last so that the next input is counted from zero.
void HostHarness::afterInput()
{
    m_timers.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    checkWheelClicks();
    checkDevices(*m_host);
    checkWrittenFiles();
    m_automation.clear();
    // Emptied every 512 inputs, after its check, so received files do not pile up; the path stays
    // the same, so m_receiveFolder remains valid.
    if (++m_inputs % 512 == 0)
        freshFolder(QStringLiteral("received"));
}

void HostHarness::checkWrittenFiles()
{
    // Only the folders made for this run sit in the temporary folder: a file beside them got
    // out of the folder it was meant for.
    const QStringList made = freshFolderNames();
    const QDir root(temporaryFolder());
    for (const QFileInfo &entry :
         root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // isDir follows links, so a link to a folder would pass without the separate isSymLink
        // test.
        if (!entry.isDir() || entry.isSymLink() || !made.contains(entry.fileName())) {
            std::fprintf(stderr, "fuzz: the host wrote %s outside the folders it was given\n",
                         qPrintable(entry.filePath()));
            std::abort();
        }
    }
    // A received file is a plain file directly inside the receive folder, under a name that
    // reads on every system: its safe name, and a suffix that tells it from one already there,
    // within what file systems take.
    constexpr std::size_t receivedNameBytes = 255;
    // Both sides of the later comparison are canonical, so a temporary path that runs through a
    // link still matches.
    const QString receiveFolder = QDir(m_receiveFolder).canonicalPath();
    for (const QFileInfo &entry :
         QDir(m_receiveFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const std::string name = entry.fileName().toStdString();
        const bool plain = entry.isFile() && !entry.isSymLink() && entry.absoluteDir().canonicalPath() == receiveFolder;
        const bool named =
            !name.empty() && name.size() <= receivedNameBytes && std::none_of(name.begin(), name.end(), [](char c) {
                // Without the cast, bytes of non-ASCII UTF-8 could be negative and count as
                // control characters: 0xC3 must compare as 195.
                return static_cast<unsigned char>(c) < 0x20
                       || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
            });
        if (!plain || !named) {
            std::fprintf(stderr, "fuzz: the host received a file it should not have made: %s\n",
                         qPrintable(entry.filePath()));
            std::abort();
        }
    }
}

// Units short of a notch carry over to later calls and later inputs. Deltas of 100 and then 50
// give 0 notches with 100 left, then 150 / 120 = 1 notch with 30 left; -250 from zero counts 2 and
// leaves -10.
void HostHarness::checkWheelClicks()
{
    std::int64_t notches = 0;
    for (const AutomationCall &call : m_automation.calls()) {
        if (call.operation != "scrollMouse" || call.arguments.size() != 2)
            continue;
        m_verticalUnits += std::stoll(call.arguments[0]);
        m_horizontalUnits += std::stoll(call.arguments[1]);
        notches += std::abs(m_verticalUnits / wheelDelta) + std::abs(m_horizontalUnits / wheelDelta);
        m_verticalUnits %= wheelDelta;
        m_horizontalUnits %= wheelDelta;
    }
    const double blockedMs = static_cast<double>(notches) * millisecondsPerNotch;
    // At 0.55 ms each, 3636 notches take 1999.8 ms and pass the 2000 ms limit, while 3637 take
    // 2000.35 ms and abort.
    if (blockedMs > static_cast<double>(desktopBlockLimit.count())) {
        std::fprintf(stderr,
                     "fuzz: one input asked for %lld wheel notches; clicked one by one that blocks the host for "
                     "about %.0f ms, beyond the %lld ms an input may take\n",
                     static_cast<long long>(notches), blockedMs, static_cast<long long>(desktopBlockLimit.count()));
        std::abort();
    }
}

FuzzPhone::FuzzPhone(HostHarness &harness) : m_harness(harness)
{
    QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
        try {
            const auto message = SignalingMessage::decode(text.toStdString());
            if (message.type == SignalingType::pairAccepted && message.data.contains("deviceToken")) {
                // Kept apart from m_secret, because the token may belong to another device id;
                // approvePending decides. The counter shows that a new one arrived, whatever its
                // text.
                m_issuedSecret = message.data.value("deviceToken", std::string());
                ++m_issuedSecrets;
            }
        } catch (const EnvelopeError &) {
            // A negated string literal is false, so the check fails and prints the sentence.
            FUZZ_CHECK(!"the host sent a frame that is no envelope");
        }
    });
    // Installed before connecting, and it also keeps InputTimeBound from installing a check that
    // knows no marker. The sink holds this, so the phone must stay alive and in place while lines
    // are logged.
    checkLogLines([this](std::string_view line) {
        if (!m_marker.empty() && line.find(m_marker) != std::string_view::npos)
            m_markerSeen = true;
    });
    connect();
    // First pairing with the code shown, approved on the host.
    sendText(R"({"t":"pairRequest","d":{"token":"@token@","deviceId":"fuzz-phone","deviceName":"Fuzz"}})");
    FUZZ_CHECK(processEventsUntil([&] { return test::pendingDevice(host()).has_value(); }, 5s));
    approvePending();
    FUZZ_CHECK(!m_secret.empty());
}

// Needs a pending device, since the optional is dereferenced unchecked. The id and the token count
// are read first, so a token that arrives during the approval still counts as new.
void FuzzPhone::approvePending()
{
    const std::string pendingId = test::pendingDevice(host())->id;
    const std::uint64_t issuedBefore = m_issuedSecrets;
    test::runTask(test::approvePendingDevice(host()), 5s);
    // If the approved device did not become the current one, no token is waited for.
    if (currentDeviceId(host()) != pendingId)
        return;
    FUZZ_CHECK(processEventsUntil([&] { return m_issuedSecrets > issuedBefore; }, 5s));
    // An input may pair under another id; its token must not replace the secret that becomeCurrent
    // sends for this phone.
    if (pendingId == deviceId)
        m_secret = m_issuedSecret;
}

// Undoes what an earlier input left behind, a lost connection or another current device, by
// pairing again with the stored secret and no approval.
void FuzzPhone::becomeCurrent()
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        connect();
    if (currentDeviceId(host()) == std::string(deviceId))
        return;
    sendText(R"({"t":"pairRequest","d":{"deviceId":"fuzz-phone","deviceName":"Fuzz","deviceToken":"@secret@"}})");
    FUZZ_CHECK(processEventsUntil([&] { return currentDeviceId(host()) == std::string(deviceId); }, 5s));
}

// Placeholders are filled in at the moment of sending, so the token is the one the host holds now.
// The frame size is taken after that, as waitUntilHandled judges by it.
void FuzzPhone::sendText(std::string text)
{
    replaceAll(text, "@token@", pairingSession(host()).payload.token);
    replaceAll(text, "@secret@", m_secret);
    m_largestFrame = std::max(m_largestFrame, text.size());
    m_socket.sendTextMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void FuzzPhone::waitUntilHandled()
{
    // Frames on one socket arrive in order, so once the host logs this key, the frames before it
    // have been read. The seventh call sends "fuzzMarker7" as the key with a null value.
    m_marker = "fuzzMarker" + std::to_string(++m_markers);
    m_markerSeen = false;
    sendText(R"({"t":"iceCandidate","d":{")" + m_marker + R"(":null}})");
    // A host may close the socket of a peer that sends an oversized frame; the next input
    // connects again. Any other frame must be answered.
    const bool mayClose = m_largestFrame > largeFrame;
    FUZZ_CHECK(processEventsUntil(
        [&] { return m_markerSeen || (mayClose && m_socket.state() != QAbstractSocket::ConnectedState); }, 5s));
    // An empty marker switches the log search off, and the size reset ends the allowance for a
    // closed socket with this round.
    m_marker.clear();
    m_largestFrame = 0;
}

void FuzzPhone::connect()
{
    m_socket.abort();
    // Over TLS, as the project's phone connects: only there are device secrets handed out and
    // taken. The certificate is the harness's own host's.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_socket.setSslConfiguration(tls);
    m_socket.open(QUrl(QStringLiteral("wss://127.0.0.1:%1").arg(signalingPort(host()))));
    FUZZ_CHECK(processEventsUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5s));
}

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, where C3 counts
// and A9 does not, so it is 1 character.
std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

void checkDeviceTexts(const Device &device)
{
    const std::size_t name = characterCount(device.name);
    const std::size_t id = characterCount(device.id);
    if (name > kMaxDeviceNameCharacters || id > kMaxDeviceIdCharacters) {
        std::fprintf(stderr, "fuzz: the host keeps a device with a name of %zu and an id of %zu characters\n", name,
                     id);
        std::abort();
    }
    // Cleaning an already clean name must leave it unchanged, so a difference means the name was
    // stored uncleaned.
    if (singleLineText(device.name) != device.name) {
        std::fprintf(stderr, "fuzz: the host keeps a device name with control or bidirectional characters\n");
        std::abort();
    }
}

} // namespace

// A device still waiting for approval is checked as well, since its texts come from a peer nobody
// has accepted yet.
void checkDevices(HostState &host)
{
    if (test::pendingDevice(host))
        checkDeviceTexts(*test::pendingDevice(host));
    for (const Device &device : host.devices())
        checkDeviceTexts(device);
}

} // namespace bruneld::fuzz
