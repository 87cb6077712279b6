// The full-window deck's frame: one refresh of the deck after a host notification (as the
// once-a-second tick of a running timer causes) plus the repaint of the whole window, offscreen,
// with a page of every live tile kind. Reports the median by Google Benchmark and the p99 and
// the maximum per frame as counters (milliseconds); the budget is one frame, 16 ms. Tiles keep
// their drawing as pictures while it stays the same, so the window's first paint, which draws
// them all, is reported on its own (first_paint_ms). A second case
// measures one animation frame of a held wheel: its own repaint only.
//
//   build/bench/deck_screen_bench
//   BRUNELD_BENCH_SERIAL_PAINT=1 build/bench/deck_screen_bench

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_view.h"
#include "features/host/presentation/live_tiles/wheel_tile.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/host_state.h"
#include "state/seeds/seed_workspace.h"
#include "state/settings/ui_settings_state.h"
#include "support/recording_host_automation.h"

#include "event_loop_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace bruneld;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

ActionDefinition action(std::string id, ActionKind kind, Json payload, std::int64_t accent)
{
    return {.id = std::move(id),
            .label = "Bench " + std::to_string(accent % 97),
            .kind = kind,
            .iconCodePoint = 0xF334,
            .accentValue = accent,
            .payload = std::move(payload)};
}

// A host with a page of every live kind, a running timer, and the deck in a window.
struct DeckRig
{
    DeckRig() : settings(folder.filePath(QStringLiteral("settings.ini"))), scope(&settings)
    {
        HostState::Options options;
        options.signalingPort = 0;
        options.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        host = createSeedHostState(timers, automation, options);
        scope.setHost(host.get());
        scope.setTimers(timers);
        std::vector<ActionDefinition> actions = {
            action("dial", ActionKind::keyLogic, {{"controlSurface", "wheel"}, {"rowSpan", 2}}, 0xFF326DFF),
            action("tea", ActionKind::timer, {{"duration", 600}}, 0xFF19A96B),
            action("pasta", ActionKind::timer, {{"duration", 540}}, 0xFFE1A13C),
            action("news", ActionKind::lcdTicker, {{"text", "Markets up||New release out||Sunny tomorrow"}},
                   0xFF00A7A0),
            action("stick", ActionKind::keyLogic, {{"controlSurface", "stick3d"}, {"rowSpan", 2}}, 0xFF7C3AED),
            ActionDefinition{.id = "covered", .kind = ActionKind::toggle, .isEnabled = false},
            action("save", ActionKind::keystroke, {{"value", "ctrl+s"}}, 0xFF0E6D6B),
            // Unconfigured: shows its state without going to the network.
            action("price", ActionKind::scraping, {{"url", "http://127.0.0.1:9/"}}, 0xFFD75A44),
            action("undo", ActionKind::keystroke, {{"value", "ctrl+z"}}, 0xFF1456D9),
        };
        for (int i = 0; i < 6; ++i)
            actions.push_back(action("k" + std::to_string(i), ActionKind::keystroke, {{"value", "f1"}}, 0xFF1456D9));
        awaitTask(host->addProfile(Profile{.id = "prof-bench",
                                           .name = "Bench deck",
                                           .actions = actions,
                                           .gridRows = 3,
                                           .gridColumns = 5,
                                           .focusBeforeAction = false}));
        awaitTask(host->setActiveProfile("prof-bench"));
        awaitTask(host->executeActionById("tea", std::string("prof-bench")).then([](std::string) {}));
        window = std::make_unique<QWidget>();
        AppTheme::apply(*window);
        window->resize(1280, 820);
        deck = new DesktopFullscreenView(scope, window.get());
        deck->resize(window->size());
        window->show();
        QApplication::processEvents();
        frame = QImage(window->size() * window->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(window->devicePixelRatio());
        // The first paint draws every tile afresh and fills their kept pictures (and the font's
        // glyph caches): the cost of a first show, reported on its own.
        const auto start = Clock::now();
        paintWindow();
        firstPaintMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    static void awaitTask(QCoro::Task<void> task)
    {
        bool done = false;
        auto wrapped = [](QCoro::Task<void> inner, bool &flag) -> QCoro::Task<void> {
            try {
                co_await std::move(inner);
            } catch (...) {
            }
            flag = true;
        }(std::move(task), done);
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    void paintWindow()
    {
        QPainter painter(&frame);
        window->render(&painter);
    }

    QTemporaryDir folder;
    ManualTimerSource timers;
    RecordingHostAutomation automation;
    UiSettingsState settings;
    AppStateScope scope;
    std::unique_ptr<HostState> host;
    std::unique_ptr<QWidget> window;
    DesktopFullscreenView *deck = nullptr;
    QImage frame;
    double firstPaintMs = 0;
};

void reportPercentiles(benchmark::State &state, std::vector<double> &milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t p99 = std::min(milliseconds.size() - 1, std::size_t(double(milliseconds.size()) * 0.99));
    state.counters["p99_ms"] = milliseconds[p99];
    state.counters["max_ms"] = milliseconds.back();
    state.counters["budget_ms"] = 16;
}

// What a second of a running timer costs: the host notifies, the deck refreshes its tiles in
// place and the window paints what changed.
void BM_DeckTick(benchmark::State &state)
{
    DeckRig rig;
    std::vector<double> frames;
    for (auto _ : state) {
        rig.timers.advance(1s);
        const auto start = Clock::now();
        rig.deck->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(rig.window.get(), QEvent::UpdateRequest);
        const auto spent = Clock::now() - start;
        frames.push_back(std::chrono::duration<double, std::milli>(spent).count());
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    reportPercentiles(state, frames);
}
BENCHMARK(BM_DeckTick)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A refresh and a repaint of the whole window, as when it is uncovered; the first paint after
// the window shows (every tile drawn afresh) is first_paint_ms.
void BM_DeckRefreshAndFullRepaint(benchmark::State &state)
{
    DeckRig rig;
    std::vector<double> frames;
    for (auto _ : state) {
        rig.timers.advance(1s);
        const auto start = Clock::now();
        rig.deck->refresh();
        rig.paintWindow();
        const auto spent = Clock::now() - start;
        frames.push_back(std::chrono::duration<double, std::milli>(spent).count());
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    reportPercentiles(state, frames);
    state.counters["first_paint_ms"] = rig.firstPaintMs;
}
BENCHMARK(BM_DeckRefreshAndFullRepaint)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_HeldWheelFrame(benchmark::State &state)
{
    DeckRig rig;
    WheelTile *wheel = nullptr;
    for (DesktopDeckTile *tile : DesktopFullscreenGridParts::tiles(
             *rig.deck->findChild<DesktopFullscreenGrid *>(QStringLiteral("fullscreenGrid"))))
        if (DesktopDeckTileParts::action(*tile).id == "dial")
            wheel = tile->findChild<WheelTile *>(QString(), Qt::FindDirectChildrenOnly);
    if (!wheel) {
        state.SkipWithError("no wheel on the page");
        return;
    }
    const QPointF centre = wheel->squareRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre + QPointF(30, 0), wheel->mapToGlobal(centre + QPointF(30, 0)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(wheel, &press);
    QImage square(wheel->size() * wheel->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    square.setDevicePixelRatio(wheel->devicePixelRatio());
    std::vector<double> frames;
    double angle = 0;
    for (auto _ : state) {
        angle += 0.05;
        const QPointF at = centre + QPointF(30 * std::cos(angle), 30 * std::sin(angle));
        QMouseEvent move(QEvent::MouseMove, at, wheel->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        const auto start = Clock::now();
        rig.timers.advance(16ms);
        QApplication::sendEvent(wheel, &move);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        wheel->render(&painter);
        painter.end();
        const auto spent = Clock::now() - start;
        frames.push_back(std::chrono::duration<double, std::milli>(spent).count());
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    reportPercentiles(state, frames);
}
BENCHMARK(BM_HeldWheelFrame)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// A profile of the first argument's number of keystroke actions on a rows x columns grid
// (the other two) made active, its page refreshed and painted, then the bench deck made active
// again: the longest of these stretches on the GUI thread.
void BM_DeckLargeProfile(benchmark::State &state)
{
    DeckRig rig;
    Profile large{.id = "prof-large",
                  .name = "Large",
                  .gridRows = int(state.range(1)),
                  .gridColumns = int(state.range(2)),
                  .focusBeforeAction = false};
    for (int i = 0; i < int(state.range(0)); ++i)
        large.actions.push_back(action("large-" + std::to_string(i), ActionKind::keystroke, {{"value", "f1"}},
                                       0xFF000000 | ((i * 2654435761u) & 0xFFFFFF)));
    DeckRig::awaitTask(rig.host->addProfile(std::move(large)));
    std::vector<double> shown, left;
    const auto timed = [&](std::vector<double> &into, const char *profile) {
        DeckRig::awaitTask(rig.host->setActiveProfile(profile));
        const auto start = Clock::now();
        rig.deck->refresh();
        rig.paintWindow();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    for (auto _ : state) {
        timed(shown, "prof-large");
        timed(left, "prof-bench");
        state.SetIterationTime((shown.back() + left.back()) / 1000.0);
    }
    state.counters["shown_max_ms"] = *std::max_element(shown.begin(), shown.end());
    state.counters["left_max_ms"] = *std::max_element(left.begin(), left.end());
}
BENCHMARK(BM_DeckLargeProfile)
    ->ArgNames({"actions", "rows", "columns"})
    ->Args({16384, 1, 1})
    ->Args({16384, 3, 5})
    ->Args({1024, 32, 32})
    ->Args({16384, 128, 128})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Qt spreads large fills over the global thread pool; on a busy machine the hand-offs can cost
    // more than the fills. BRUNELD_BENCH_SERIAL_PAINT=1 measures with one worker for comparison.
    if (qEnvironmentVariableIsSet("BRUNELD_BENCH_SERIAL_PAINT"))
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    loadAppFonts();
    return bench::runNamedBenchmarks(argc, argv);
}
