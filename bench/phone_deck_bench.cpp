// The phone's deck under load, on the GUI thread: every busy stretch between two returns to the
// event loop (the dispatcher's awake → aboutToBlock) while
//  (a) the deck turns pages, by the pager button and by swipes on the panel, and
//  (b) a profileSync of 50 profiles × 128 actions, each with its own 4 KiB PNG data URI,
//      arrives, is applied and its first page is shown with its images.
// The phone is a real MobileState connected over loopback WebRTC to an offering session (the
// scripted host); the Controller tab runs offscreen. The scripted host lives on a thread of its
// own, as a real host is another machine: its encoding and sends are not the phone's stretches.
// Reports the longest stretch and the 99th percentile of each case.
//
// The plain Unix event dispatcher is used (QT_NO_GLIB): it emits awake before it delivers posted
// events and aboutToBlock before it polls, so the stretch holds what arrives as posted events:
// data-channel messages, the screen refresh, worker results and here the pointer input too. The
// GLib dispatcher emits awake only after dispatching, so its stretches would miss all of that.

#include "app/app_fonts.h"
#include "domain/profile_bounds.h"
#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/deck/action_card_parts.h"
#include "features/mobile/presentation/deck/controller_deck.h"
#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/controller_view.h"
#include "features/mobile/presentation/deck/deck_panel.h"
#include "features/mobile/presentation/deck/page_pager_row.h"
#include "memory_figures.h"
#include "platform/memory_release.h"
#include "state/app_state_scope.h"
#include "state/mobile/mobile_fixture.h"
#include "state/mobile/scripted_host.h"
#include "state/settings/ui_settings_state.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using namespace bruneld;
using namespace bruneld::test;
using bruneld::bench::liveHeapMib;
using bruneld::bench::residentMib;
using namespace std::chrono_literals;

// With PHONE_DECK_BENCH_TRACE set, every measured stretch over 10 ms is printed to stderr with the
// events that ran in it (receiver, event type, time), to find what makes it long.
class TracingApplication final : public QApplication
{
public:
    struct Entry
    {
        int depth;
        double ms;
        QString what;
    };

    TracingApplication(int &argc, char **argv) : QApplication(argc, argv)
    {
        m_enabled = qEnvironmentVariableIsSet("PHONE_DECK_BENCH_TRACE");
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_enabled || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int type = int(event->type());
        const QString what = QStringLiteral("%1 '%2' event %3")
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName())
                                 .arg(type);
        const std::size_t slot = m_entries.size();
        m_entries.push_back({m_depth, 0, what});
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        m_entries[slot].ms = double(clock.nsecsElapsed()) / 1e6;
        return result;
    }

    void beginStretch() { m_entries.clear(); }
    void endStretch(double ms)
    {
        if (!m_enabled || ms <= 10) {
            m_entries.clear();
            return;
        }
        std::fprintf(stderr, "stretch %.1f ms\n", ms);
        for (const Entry &entry : m_entries)
            if (entry.ms >= 0.5)
                std::fprintf(stderr, "  %*s%.2f ms %s\n", entry.depth * 2, "", entry.ms, qPrintable(entry.what));
        m_entries.clear();
    }

private:
    bool m_enabled = false;
    int m_depth = 0;
    std::vector<Entry> m_entries;
};

TracingApplication &application()
{
    static int argc = 1;
    static char name[] = "phone_deck_bench";
    static char *argv[] = {name, nullptr};
    static TracingApplication *instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_NO_GLIB", "1");
        keepFreedBlocksReturnable(); // as the phone role's start does
        auto *created = new TracingApplication(argc, argv);
        loadAppFonts();
        return created;
    }();
    return *instance;
}

// Busy stretches of the GUI thread that began after start().
class StretchMeter
{
public:
    StretchMeter()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [this] {
            if (!m_busy) {
                m_busy = true;
                m_clock.start();
                application().beginStretch();
            }
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
            if (m_busy && m_recording) {
                m_stretches.push_back(double(m_clock.nsecsElapsed()) / 1e6);
                application().endStretch(m_stretches.back());
            }
            m_busy = false;
        });
    }
    // The stretch in progress (the caller's own) is not counted.
    void start()
    {
        m_stretches.clear();
        m_busy = false;
        m_recording = true;
    }
    void stop() { m_recording = false; }
    double longest() const
    {
        return m_stretches.empty() ? 0 : *std::max_element(m_stretches.begin(), m_stretches.end());
    }
    double percentile99() const
    {
        if (m_stretches.empty())
            return 0;
        std::vector<double> sorted = m_stretches;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * 0.99))];
    }
    std::size_t count() const { return m_stretches.size(); }

private:
    QElapsedTimer m_clock;
    bool m_busy = false;
    bool m_recording = false;
    std::vector<double> m_stretches;
};

// Runs the event loop, blocking in the dispatcher between events (as the app does), until done
// holds or the limit passes. QTest's waits poll and sleep instead, so the dispatcher never blocks.
template <typename Predicate>
bool spinUntil(Predicate done, std::chrono::milliseconds limit = 30s)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // bounds each wait so the condition and the deadline are checked
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets the loop go idle for a while, as between two touches.
void idleFor(std::chrono::milliseconds period)
{
    QElapsedTimer clock;
    clock.start();
    spinUntil([&] { return clock.elapsed() >= period.count(); });
}

// A distinct noisy PNG of about 4 KiB.
std::string pngDataUri(int seed)
{
    QImage image(36, 36, QImage::Format_RGB888);
    QRandomGenerator random(quint32(seed + 1));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() & 0xFFFFFF);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

Json profileJson(const std::string &id, int actions, bool images, int &seed)
{
    Json list = Json::array();
    for (int i = 0; i < actions; ++i) {
        Json action{{"id", id + "-act-" + std::to_string(i)},
                    {"label", "Action " + std::to_string(i)},
                    {"kind", "keystroke"},
                    {"payload", {{"value", "ctrl+z"}}}};
        if (images)
            action["imagePath"] = pngDataUri(seed++);
        list.push_back(std::move(action));
    }
    return Json{{"id", id},      {"name", "Profile " + id}, {"actions", list},
                {"gridRows", 3}, {"gridColumns", 5},        {"updatedAt", 1'700'000'000'000}};
}

// The scripted host on its own thread with its own event loop: created, driven and destroyed
// there. The GUI thread only hands it calls.
class HostThread
{
public:
    HostThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        call([this] { m_host = std::make_unique<ScriptedHost>(); });
    }
    ~HostThread()
    {
        call([this] {
            m_host.reset();
            m_context.moveToThread(QCoreApplication::instance()->thread());
        });
        m_thread.quit();
        m_thread.wait();
    }
    HostThread(const HostThread &) = delete;
    HostThread &operator=(const HostThread &) = delete;

    // Runs on the host's thread and waits for it.
    template <typename Function>
    auto call(Function function) -> decltype(function())
    {
        using Result = decltype(function());
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(&m_context, function, Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(
                &m_context, [&] { result = function(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

    std::string url()
    {
        return call([this] { return m_host->url(); });
    }
    bool received(SignalingType type)
    {
        return call([this, type] { return m_host->first(type) != nullptr; });
    }
    bool channelOpen()
    {
        return call([this] { return m_host->channelOpen; });
    }
    void accept()
    {
        call([this] { m_host->accept(); });
    }
    // Hands the message over and returns at once: the host encodes and sends it on its thread.
    void sendData(DataMessageType type, std::shared_ptr<const Json> body)
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this, type, body = std::move(body)] {
                if (!m_host->sendData(type, *body))
                    std::fprintf(stderr, "The scripted host could not send the message\n");
            },
            Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<ScriptedHost> m_host; // used on m_thread only
};

// A connected phone with its Controller tab on screen.
struct Deck
{
    Deck() : settings(settingsFolder.filePath(QStringLiteral("settings.ini")), folders.credentials), scope(&settings)
    {
        runTask(settings.init());
        storage = folders.openStorage();
        phone = startPhone(TimerSource::system(), storage.get());
        scope.setMobile(phone.get());
        runTask(phone->connectToHost(PairingPayload{.version = 1,
                                                    .hostId = "host-001",
                                                    .hostName = "desk",
                                                    .urls = {host.url()},
                                                    .token = "tok-1",
                                                    .expiresAt = TimerSource::system().now() + 30min}));
        connected = waitUntil([&] { return host.received(SignalingType::pairRequest); });
        if (!connected)
            return;
        host.accept();
        connected = waitUntil([&] { return channelOpen(*phone) && host.channelOpen(); });
        window.resize(390, 844);
        view = new ControllerView(scope, {}, &window);
        view->setGeometry(0, 0, 390, 844);
        window.show();
        QTest::qWait(50);
    }
    ~Deck() { scope.setMobile<MobileState>(nullptr); }

    bool pageShown(const std::string &profileId) const
    {
        if (!phone->activeProfile() || phone->activeProfile()->id != profileId)
            return false;
        const ControllerDeck &deck = *view->findChild<ControllerDeck *>(QStringLiteral("mobile-controller-deck"));
        const Profile &profile = *phone->activeProfile();
        int shown = 0;
        for (const ActionDefinition &action : profile.actions) {
            auto *card = qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck, action.id));
            if (!card)
                continue;
            if (ActionCardParts::drawnImage(*card).isNull() && !ActionCardParts::showsFallbackIcon(*card)
                && action.imagePath)
                return false;
            ++shown;
        }
        return shown > 0;
    }

    LogCapture log; // keeps the phone's log lines off the report
    PhoneFolders folders;
    QTemporaryDir settingsFolder;
    UiSettingsState settings;
    AppStateScope scope;
    HostThread host;
    std::unique_ptr<MobileStorage> storage;
    std::unique_ptr<MobileState> phone;
    QWidget window;
    ControllerView *view = nullptr;
    bool connected = false;
    StretchMeter meter;
};

void report(benchmark::State &state, const StretchMeter &meter)
{
    state.counters["longest_ms"] = meter.longest();
    state.counters["p99_ms"] = meter.percentile99();
    state.counters["stretches"] = double(meter.count());
}

void BM_DeckPageTurns(benchmark::State &state)
{
    application();
    Deck deck;
    if (!deck.connected) {
        state.SkipWithError("the phone did not connect");
        return;
    }
    int seed = 0;
    deck.host.sendData(
        DataMessageType::profileSync,
        std::make_shared<const Json>(Json{{"profiles", Json::array({profileJson("turns", 15 * 6, true, seed)})}}));
    if (!waitUntil([&] { return deck.pageShown("turns"); }, 30000)) {
        state.SkipWithError("the profile did not show");
        return;
    }
    ControllerDeck &view = *deck.view->findChild<ControllerDeck *>(QStringLiteral("mobile-controller-deck"));
    auto *next = view.findChild<QToolButton *>(QStringLiteral("mobile-deck-next-page"));
    QWidget *panel = ControllerDeckParts::panel(view);
    for (auto _ : state) {
        deck.meter.start();
        for (int round = 0; round < 2; ++round) {
            for (int page = 1; page < ControllerDeckParts::pageCount(view); ++page) {
                // As posted events, the way input reaches the screen, inside a measured stretch.
                QMetaObject::invokeMethod(
                    panel,
                    [&, page] {
                        if (page % 2) {
                            QTest::mouseClick(next, Qt::LeftButton);
                            return;
                        }
                        const QPoint from(6, panel->height() / 2);
                        QTest::mousePress(panel, Qt::LeftButton, {}, from, 5);
                        for (int i = 1; i <= 3; ++i)
                            QTest::mouseMove(panel, from + QPoint(-20 * i, 0), 10);
                        QTest::mouseRelease(panel, Qt::LeftButton, {}, from + QPoint(-60, 0), 1);
                    },
                    Qt::QueuedConnection);
                spinUntil([&] { return ControllerDeckParts::currentPage(view) == page && deck.pageShown("turns"); });
                idleFor(30ms);
            }
            while (ControllerDeckParts::currentPage(view) > 0) {
                const int before = ControllerDeckParts::currentPage(view);
                QMetaObject::invokeMethod(
                    panel, [&] { deck.phone->previousPage(); }, Qt::QueuedConnection);
                spinUntil(
                    [&] { return ControllerDeckParts::currentPage(view) == before - 1 && deck.pageShown("turns"); });
                idleFor(30ms);
            }
        }
        deck.meter.stop();
    }
    report(state, deck.meter);
}
BENCHMARK(BM_DeckPageTurns)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DeckLargeProfileSync(benchmark::State &state)
{
    application();
    Deck deck;
    if (!deck.connected) {
        state.SkipWithError("the phone did not connect");
        return;
    }
    int seed = 0;
    Json profiles = Json::array();
    for (int i = 0; i < 50; ++i)
        profiles.push_back(profileJson("big" + std::to_string(i), 128, true, seed));
    const auto body = std::make_shared<const Json>(Json{{"profiles", std::move(profiles)}});
    for (auto _ : state) {
        deck.meter.start();
        deck.host.sendData(DataMessageType::profileSync, body);
        if (!spinUntil([&] { return deck.pageShown("big0"); }, 60s)) {
            state.SkipWithError("the first page did not show");
            break;
        }
        // The whole message came over the channel and was applied, not just its first profile.
        if (deck.phone->profiles().size() != 50 || deck.phone->activeProfile()->actions.size() != 128) {
            state.SkipWithError("the profileSync was not applied whole");
            break;
        }
        idleFor(100ms);
        deck.meter.stop();
    }
    report(state, deck.meter);
}
BENCHMARK(BM_DeckLargeProfileSync)->Iterations(1)->Unit(benchmark::kMillisecond);

// A profileSync of one profile at the action bound (16,384 actions, no images) until its first
// page shows, then a turn to its next page: the phone lays out the shown page only.
void BM_DeckProfileAtTheActionBound(benchmark::State &state)
{
    application();
    Deck deck;
    if (!deck.connected) {
        state.SkipWithError("the phone did not connect");
        return;
    }
    int seed = 0;
    const auto body = std::make_shared<const Json>(
        Json{{"profiles", Json::array({profileJson("bound", int(kMaxProfileActions), false, seed)})}});
    for (auto _ : state) {
        deck.meter.start();
        deck.host.sendData(DataMessageType::profileSync, body);
        if (!spinUntil([&] { return deck.pageShown("bound"); }, 60s)) {
            state.SkipWithError("the first page did not show");
            break;
        }
        ControllerDeck &view = *deck.view->findChild<ControllerDeck *>(QStringLiteral("mobile-controller-deck"));
        QMetaObject::invokeMethod(
            deck.view, [&] { deck.phone->nextPage(ControllerDeckParts::pageCount(view)); }, Qt::QueuedConnection);
        spinUntil([&] { return ControllerDeckParts::currentPage(view) == 1 && deck.pageShown("bound"); });
        idleFor(100ms);
        deck.meter.stop();
    }
    report(state, deck.meter);
}
BENCHMARK(BM_DeckProfileAtTheActionBound)->Iterations(1)->Unit(benchmark::kMillisecond);

// Past the phone's wait before it hands memory back, and until the worker has done so.
void waitForMemoryRelease()
{
    idleFor(MobileState::memoryReleaseDelay + 1s);
    QThreadPool::globalInstance()->waitForDone();
}

// A heavy session: 20 syncs of the 50 × 128 workspace with its images, then the deck shown again
// once the phone has handed back what the replaced profiles held. Run in a process of its own
// (bench/run does): what earlier benchmarks left in the heap would count as the phone's start.
void BM_DeckMemoryAfterLargeSyncs(benchmark::State &state)
{
    application();
    Deck deck;
    if (!deck.connected) {
        state.SkipWithError("the phone did not connect");
        return;
    }
    idleFor(500ms);
    const double atStart = residentMib();
    int seed = 0;
    Json profiles = Json::array();
    for (int i = 0; i < 50; ++i)
        profiles.push_back(profileJson("big" + std::to_string(i), 128, true, seed));
    const auto body = std::make_shared<const Json>(Json{{"profiles", std::move(profiles)}});
    const auto applied = [&] {
        return std::count(deck.log.lines().begin(), deck.log.lines().end(), "[Mobile] Data message: profileSync");
    };
    double afterSyncs = 0;
    double afterFirst = 0;
    double liveAfterFirst = 0;
    for (auto _ : state) {
        for (int sync = 1; sync <= 20; ++sync) {
            deck.host.sendData(DataMessageType::profileSync, body);
            if (!spinUntil([&] { return applied() >= sync && deck.pageShown("big0"); }, 60s)) {
                state.SkipWithError("a profileSync was not applied");
                return;
            }
            if (sync == 1) {
                // What one workspace costs (the phone's and this process's scripted host's).
                waitForMemoryRelease();
                afterFirst = residentMib();
                liveAfterFirst = liveHeapMib();
            }
        }
        afterSyncs = residentMib();
        // The deck shown again once the phone has handed memory back.
        waitForMemoryRelease();
        deck.view->update();
        idleFor(200ms);
    }
    const double shownAgain = residentMib();
    const double liveShownAgain = liveHeapMib();
    state.counters["rss_start_mib"] = atStart;
    state.counters["rss_after_first_sync_mib"] = afterFirst;
    state.counters["rss_after_20_syncs_mib"] = afterSyncs;
    state.counters["rss_deck_shown_again_mib"] = shownAgain;
    // Equal live heaps tell that no replaced workspace is kept; the rest of the resident memory
    // is freed memory the allocator did not hand back.
    state.counters["heap_live_after_first_sync_mib"] = liveAfterFirst;
    state.counters["heap_live_deck_shown_again_mib"] = liveShownAgain;
    std::printf("Phone resident memory: %.1f MiB after start, %.1f MiB with the first of the syncs shown, "
                "%.1f MiB after 20 syncs of 50 x 128, %.1f MiB with the deck shown again "
                "(live heap %.1f MiB with the first shown, %.1f MiB with the deck shown again)\n",
                atStart, afterFirst, afterSyncs, shownAgain, liveAfterFirst, liveShownAgain);
}
BENCHMARK(BM_DeckMemoryAfterLargeSyncs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
