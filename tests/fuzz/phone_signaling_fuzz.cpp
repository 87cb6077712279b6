// The phone against a hostile host. Each input is a fresh phone state that has connected to a
// signaling server on 127.0.0.1 and sent its pair request; the input's lines (its first 256)
// then say what the host does, in order:
//   S<text>   a text frame on the signaling socket (any text: pairAccepted, pairRejected,
//             sdpOffer, iceCandidate, disconnect or none of them)
//   D<text>   a message on the data channel of the phone's current peer session, as the channel
//             hands it over once it decodes (inbox, profile sync, timer sync, action result,
//             transfer status)
//   O         the current peer session's data channel opens
//   U<text>   the phone uploads that clipboard text (the host's answers name it "@tx@")
//   T<n>      n seconds pass (watchdogs, upload timeouts)
//   I<path>   the deck asks for a synced image ("C" the same with the cover fit): data URIs, and
//             local paths inside a folder of fixtures (a FIFO, a directory, links, files at and
//             beyond the size bound)
// The peer sessions hand offers and candidates to the real WebRTC session (loopback only), so
// the SDP and candidate readers of the library run too. In the text, "@sdp@" stands for a real
// offer, "@sdpN@" for one of N application sections, "@candidate@" for a real candidate and
// "@*N:F@" / "@#N:F@" for repeats. After the input every image asked for (also those of the
// active profile's actions) has been answered, every offer answered or refused, the phone has
// handled a marker frame behind everything and its log stayed in bounds.

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_support.h"

#include "features/mobile/presentation/tiles/synced_image_loader.h"
#include "features/mobile/presentation/tiles/synced_image_loader_parts.h"
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/signaling/signaling_server.h"
#include "infrastructure/signaling/signaling_server_parts.h"
#include "infrastructure/webrtc/rtc_session.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/timer_source.h"
#include "state/mobile/mobile_uploads_parts.h"
#include "state/mobile/phone_peer_session.h"
#include "state/mobile/rtc_phone_peer_session.h"
#include "state/mobile_state.h"
#include "support/offer_sections.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QWebSocket>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace bruneld {

// The harness's reads of the phone's parts.
struct MobileStateParts
{
    static MobileUploads &uploads(MobileState &phone) { return phone.m_uploads; }
};

} // namespace bruneld

namespace {

using namespace std::chrono_literals;
using bruneld::fuzz::processEventsUntil;

// Offers and candidates go to the real WebRTC session; the data channel is the harness's.
class PhoneFuzzPeer final : public bruneld::PhonePeerSession
{
public:
    PhoneFuzzPeer() : m_rtc(bruneld::RtcSession::loopbackOptions())
    {
        connect(&m_rtc, &PhonePeerSession::localCandidate, this, &PhonePeerSession::localCandidate);
    }

    QCoro::Task<bruneld::SessionDescription> acceptOffer(bruneld::SessionDescription offer) override
    {
        bruneld::SessionDescription answer = co_await m_rtc.acceptOffer(std::move(offer));
        co_return answer;
    }
    QCoro::Task<void> addIceCandidate(bruneld::IceCandidate candidate) override
    {
        co_await m_rtc.addIceCandidate(std::move(candidate));
    }
    bool send(const bruneld::DataChannelMessage &message) override
    {
        if (!m_open)
            return false;
        // What the phone sends must travel: an object body whose encoding decodes again.
        FUZZ_CHECK(message.data.is_object());
        FUZZ_CHECK(bruneld::DataChannelMessage::decode(message.encode()).type == message.type);
        return true;
    }
    bool isOpen() const override { return m_open; }
    QCoro::Task<bool> waitForQueuedAtMost(std::uint64_t) override { co_return m_open; }
    QCoro::Task<void> close() override
    {
        m_open = false;
        co_await m_rtc.close();
    }

    void openChannel()
    {
        m_open = true;
        Q_EMIT dataChannelOpened();
    }
    void deliver(std::shared_ptr<const bruneld::DataChannelMessage> message) { Q_EMIT messageShared(message); }

private:
    bruneld::RtcPhonePeerSession m_rtc;
    bool m_open = false;
};

// A JSON string's content (no quotes).
std::string phoneFuzzJsonText(const std::string &text)
{
    const std::string quoted = bruneld::Json(text).dump();
    return quoted.substr(1, quoted.size() - 2);
}

void phoneFuzzWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// What lives across inputs: the host's side and the fixtures. The phone is made per input.
struct PhoneFuzzWorld
{
    bruneld::ManualTimerSource timers;
    bruneld::SignalingServer server{bruneld::SignalingServer::Options{
        .preferredPort = 0, .listenAddress = "127.0.0.1", .requestHeadTimeout = 5000ms, .pairRequestTimeout = 60000ms}};
    bruneld::SignalingClientId client = 0;
    std::size_t pairRequests = 0;
    std::string offer;
    std::string candidate;
    QString fixtures;

    PhoneFuzzWorld()
    {
        server.start();
        QObject::connect(&server, &bruneld::SignalingServer::messageReceived, &server,
                         [this](const bruneld::SignalingMessage &message, bruneld::SignalingClientId from) {
                             if (message.type != bruneld::SignalingType::pairRequest)
                                 return;
                             client = from;
                             ++pairRequests;
                         });
        // A real host offer and one of its candidates, for the inputs to start from.
        bruneld::RtcSession host(bruneld::RtcSession::loopbackOptions());
        QObject::connect(&host, &bruneld::RtcSession::localCandidate, &host,
                         [this](const bruneld::IceCandidate &found) {
                             if (candidate.empty() && found.candidate)
                                 candidate = *found.candidate;
                         });
        offer = bruneld::test::runTask(host.createOffer(), 10s).sdp;
        FUZZ_CHECK(processEventsUntil([&] { return !candidate.empty(); }, 10s));
        bruneld::test::runTask(host.close(), 10s);
        makeFixtures();
    }

    void makeFixtures()
    {
        fixtures = bruneld::fuzz::freshFolder(QStringLiteral("images"));
        const QDir folder(fixtures);
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        FUZZ_CHECK(image.save(folder.filePath(QStringLiteral("small.png")), "PNG"));
        phoneFuzzWriteFile(folder.filePath(QStringLiteral("not-an-image.png")), "not an image");
        phoneFuzzWriteFile(folder.filePath(QStringLiteral("empty")), {});
        // At the size bound and one byte beyond it (sparse: no disk is used).
        for (const auto &[name, size] :
             {std::pair{"at-bound.bin", bruneld::SyncedImageLoader::maxLocalFileBytes},
              std::pair{"beyond-bound.bin", bruneld::SyncedImageLoader::maxLocalFileBytes + 1}}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            FUZZ_CHECK(file.open(QIODevice::WriteOnly));
            FUZZ_CHECK(file.resize(size));
        }
        FUZZ_CHECK(::mkfifo(folder.filePath(QStringLiteral("fifo")).toLocal8Bit().constData(), 0600) == 0);
        FUZZ_CHECK(folder.mkdir(QStringLiteral("folder")));
        FUZZ_CHECK(
            QFile::link(folder.filePath(QStringLiteral("fifo")), folder.filePath(QStringLiteral("link-to-fifo"))));
        FUZZ_CHECK(QFile::link(folder.filePath(QStringLiteral("small.png")),
                               folder.filePath(QStringLiteral("link-to-small"))));
    }

    // Placeholders first: their text holds no "@", so repeats may copy it.
    std::string expand(std::string text, const std::string &transferId) const
    {
        std::string out;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t open = text.find('@', at);
            const std::size_t close = open == std::string::npos ? open : text.find('@', open + 1);
            if (close == std::string::npos)
                break;
            const std::string_view name(text.data() + open + 1, close - open - 1);
            std::string value;
            bool known = true;
            if (name == "sdp")
                value = phoneFuzzJsonText(offer);
            else if (name == "candidate")
                value = phoneFuzzJsonText(candidate);
            else if (name == "tx")
                value = transferId;
            else if (name.size() > 3 && name.size() <= 5 && name.starts_with("sdp")
                     && std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                value =
                    phoneFuzzJsonText(bruneld::test::offerWithSections(offer, std::stoul(std::string(name.substr(3)))));
            else
                known = false;
            if (!known) {
                out.append(text, at, close - at);
                at = close;
                continue;
            }
            out.append(text, at, open - at);
            out.append(value);
            at = close + 1;
        }
        out.append(text, at);
        return bruneld::fuzz::expandRepeats(out);
    }

    // A local path stays inside the fixtures; "http" addresses are not fetched.
    std::string imagePath(std::string_view path) const
    {
        if (path.starts_with("data:"))
            return std::string(path);
        std::string inside;
        for (std::size_t at = 0; at <= path.size();) {
            const std::size_t slash = std::min(path.find('/', at), path.size());
            const std::string_view part = path.substr(at, slash - at);
            if (!part.empty() && part != "." && part != "..")
                inside += "/" + std::string(part);
            at = slash + 1;
        }
        return fixtures.toStdString() + inside;
    }
};

PhoneFuzzWorld &phoneFuzzWorld()
{
    static PhoneFuzzWorld *world = [] {
        bruneld::fuzz::ensureApplication();
        return new PhoneFuzzWorld();
    }();
    return *world;
}

// Lines seen by the log check, for waiting on what the phone did.
struct PhoneFuzzLog
{
    std::string marker;
    bool markerSeen = false;
    std::size_t offers = 0;
    std::size_t offersDone = 0;
    std::size_t profileSyncs = 0;
};

PhoneFuzzLog &phoneFuzzLog()
{
    static PhoneFuzzLog *log = [] {
        auto *made = new PhoneFuzzLog();
        bruneld::fuzz::checkLogLines([made](std::string_view line) {
            if (!made->marker.empty() && line.find(made->marker) != std::string_view::npos)
                made->markerSeen = true;
            if (line.starts_with("[Mobile] Signaling received: sdpOffer"))
                ++made->offers;
            if (line.starts_with("[Mobile] WebRTC connected (SDP exchange complete)")
                || line.starts_with("[Mobile] Answering the offer failed: "))
                ++made->offersDone;
            if (line == "[Mobile] Data message: profileSync")
                ++made->profileSyncs;
        });
        return made;
    }();
    return *log;
}

QCoro::Task<void> phoneFuzzUpload(bruneld::MobileState &phone, std::string text)
{
    const bruneld::TransferResult result = co_await phone.sendClipboard(std::move(text));
    FUZZ_CHECK(!result.transferId.empty());
}

class PhoneFuzzRun
{
public:
    PhoneFuzzRun(PhoneFuzzWorld &world, PhoneFuzzLog &log) : m_world(world), m_log(log)
    {
        bruneld::MobileState::Options options;
        options.makeSignalingClient = [] { return std::make_unique<bruneld::SignalingClient>(5s); };
        options.makePeerSession = [this] {
            auto peer = std::make_unique<PhoneFuzzPeer>();
            m_peer = peer.get();
            return peer;
        };
        m_phone = std::make_unique<bruneld::MobileState>(std::nullopt, std::nullopt, std::vector<bruneld::Profile>{},
                                                         bruneld::SyncRevision{}, world.timers, std::move(options));
        const std::size_t before = world.pairRequests;
        bruneld::test::runTask(m_phone->connectToHost(bruneld::PairingPayload{
                                   .version = 1,
                                   .hostId = "fuzz-host",
                                   .hostName = "Fuzz host",
                                   .urls = {"http://127.0.0.1:" + std::to_string(world.server.port())},
                                   .token = "fuzz-token",
                                   .expiresAt = world.timers.now() + 1h,
                               }),
                               10s);
        FUZZ_CHECK(processEventsUntil([&] { return world.pairRequests > before; }, 10s));
    }

    ~PhoneFuzzRun()
    {
        // Ended as the user would, then gone: nothing of it may be left for the next input.
        bruneld::test::runTask(m_phone->disconnect(), 10s);
        for (int i = 0; i < 3; ++i) {
            m_world.timers.advance(1s);
            QCoreApplication::processEvents();
        }
        m_images.reset();
        m_phone.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FUZZ_CHECK(
            processEventsUntil([&] { return bruneld::SignalingServerParts::clients(m_world.server).empty(); }, 10s));
    }

    void run(std::string_view input)
    {
        std::size_t at = 0;
        std::size_t lines = 0;
        bool signalingSent = false;
        while (at <= input.size()) {
            const std::size_t end = std::min(input.find('\n', at), input.size());
            const std::string_view line = input.substr(at, end - at);
            at = end + 1;
            if (line.empty())
                continue;
            if (++lines > bruneld::fuzz::maxInputLines)
                break;
            const char kind = line.front();
            if (kind != 'S' && signalingSent) {
                // The frames before this line are handled first, as they came first.
                waitForSignaling();
                signalingSent = false;
            }
            const std::string text = m_world.expand(std::string(line.substr(1)), m_transferId);
            switch (kind) {
            case 'S':
                sendFrame(text);
                signalingSent = true;
                break;
            case 'D':
                deliver(text);
                break;
            case 'O':
                if (m_peer)
                    m_peer->openChannel();
                break;
            case 'U':
                upload(text);
                break;
            case 'T':
                // Time only goes forward, at most ten minutes a line.
                m_world.timers.advance(
                    std::chrono::seconds(std::clamp<long>(std::strtol(text.c_str(), nullptr, 10), 0, 600)));
                break;
            case 'I':
            case 'C':
                requestImage(m_world.imagePath(text), kind == 'C');
                break;
            default:
                break;
            }
        }
        waitForSignaling();
        // Every offer is answered or refused.
        FUZZ_CHECK(processEventsUntil([&] { return m_log.offersDone >= m_log.offers; }, 20s));
        // The deck asks for the images of the actions it shows.
        if (const bruneld::ProfilePtr &active = m_phone->activeProfile()) {
            std::size_t asked = 0;
            for (const bruneld::ActionDefinition &action : active->actions)
                if (action.imagePath && !action.imagePath->empty() && asked++ < 16)
                    requestImage(m_world.imagePath(*action.imagePath), false);
        }
        FUZZ_CHECK(processEventsUntil(
            [&] { return !m_images || bruneld::SyncedImageLoaderParts::pendingCount(*m_images) == 0; }, 20s));
    }

private:
    void sendFrame(const std::string &text)
    {
        const QPointer<QWebSocket> socket = bruneld::SignalingServerParts::socketOf(m_world.server, m_world.client);
        if (!socket)
            return;
        socket->sendTextMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }

    // A marker frame after the others: the phone has handled them once it logs the marker, or
    // it has closed the socket (a disconnect, or a frame beyond its bound).
    void waitForSignaling()
    {
        m_log.marker = "fuzzMarker" + std::to_string(++m_markers);
        m_log.markerSeen = false;
        sendFrame(R"({"t":"pairRequest","d":{")" + m_log.marker + R"(":null}})");
        FUZZ_CHECK(
            processEventsUntil([&] { return m_log.markerSeen || !m_world.server.isConnected(m_world.client); }, 10s));
        m_log.marker.clear();
    }

    void deliver(const std::string &text)
    {
        if (!m_peer)
            return;
        std::shared_ptr<const bruneld::DataChannelMessage> message;
        try {
            message = std::make_shared<const bruneld::DataChannelMessage>(bruneld::DataChannelMessage::decode(text));
        } catch (const bruneld::EnvelopeError &) {
            return; // the channel drops what does not decode
        }
        const bool profileSync = message->type == bruneld::DataMessageType::profileSync;
        const std::size_t handled = m_log.profileSyncs;
        m_peer->deliver(std::move(message));
        // A profile sync is read on a worker; the lines after it wait until it is applied.
        if (profileSync)
            FUZZ_CHECK(processEventsUntil([&] { return m_log.profileSyncs > handled; }, 20s));
    }

    void upload(const std::string &text)
    {
        const auto &transfers = bruneld::MobileUploadsParts::transfers(bruneld::MobileStateParts::uploads(*m_phone));
        std::vector<std::string> before;
        for (const auto &entry : transfers)
            before.push_back(entry.first);
        bruneld::startDetached(phoneFuzzUpload(*m_phone, text), "Fuzz");
        // The upload has its id as soon as it starts (or fails to).
        for (const auto &entry : transfers)
            if (std::find(before.begin(), before.end(), entry.first) == before.end())
                m_transferId = entry.first;
    }

    void requestImage(const std::string &path, bool cover)
    {
        if (!m_images)
            m_images = std::make_unique<bruneld::SyncedImageLoader>();
        const bruneld::SyncedImageKey key{
            .path = path, .size = QSize(48, 48), .fit = cover ? bruneld::ImageFit::cover : bruneld::ImageFit::contain};
        m_images->request(key, m_images.get(), [this, key] {
            const std::optional<bruneld::SyncedImage> result = m_images->cached(key);
            FUZZ_CHECK(result.has_value());
            // Never larger than the tile asked for.
            FUZZ_CHECK(result->failed || (result->image.width() <= 48 && result->image.height() <= 48));
        });
    }

    PhoneFuzzWorld &m_world;
    PhoneFuzzLog &m_log;
    std::unique_ptr<bruneld::MobileState> m_phone;
    QPointer<PhoneFuzzPeer> m_peer;
    std::unique_ptr<bruneld::SyncedImageLoader> m_images;
    std::string m_transferId = "tx-0";
    std::uint64_t m_markers = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    PhoneFuzzWorld &world = phoneFuzzWorld();
    const bruneld::fuzz::PeriodicLeakCheck leaks;
    PhoneFuzzLog &log = phoneFuzzLog();
    log.offers = 0;
    log.offersDone = 0;
    {
        const bruneld::fuzz::InputTimeBound bound;
        PhoneFuzzRun run(world, log);
        run.run(std::string_view(reinterpret_cast<const char *>(data), size));
    }
    return 0;
}
