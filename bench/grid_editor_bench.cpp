// The host's slot-grid editor on the GUI thread, offscreen: what one refresh plus a full repaint
// of an 8 x 16 page costs (a running timer causes one every second), against an all-empty grid
// in the same run; and choosing another of 50 profiles of 128 actions until its page is painted.
// Reported per frame: p99 and max in milliseconds (the budget is one frame, 16 ms).

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "features/host/presentation/profiles/action_grid.h"
#include "features/host/presentation/profiles/profiles_tab.h"
#include "features/host/view_models/slot_grid.h"
#include "platform/memory_release.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/host_state.h"
#include "state/seeds/seed_workspace.h"
#include "support/recording_host_automation.h"
#include "support/run_task.h"

#include "event_loop_bench_main.h"
#include "memory_figures.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 8;
constexpr int kColumns = 16;
constexpr int kPage = kRows * kColumns;

QString picturePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("tile.png"));
        QImage image(96, 96, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setBrush(QColor(0xFF, 0x8F, 0x00));
        painter.drawEllipse(8, 8, 80, 80);
        painter.end();
        image.save(file);
        return file;
    }();
    return path;
}

// 128 tiles of mixed looks (icons, subtitles, pictures, accents, timers, tickers), or 128 empty
// slots; with `everyLiveKind` also wheels, sticks and scraping tiles (without an address, so
// nothing is fetched).
Profile makeProfile(int number, bool filled, bool everyLiveKind = false)
{
    Profile profile{.id = "bench-" + std::to_string(number),
                    .name = "Bench " + std::to_string(number),
                    .gridRows = kRows,
                    .gridColumns = kColumns};
    for (int i = 0; i < kPage; ++i) {
        if (!filled) {
            profile.actions.push_back(buildEmptyActionSlot(i));
            continue;
        }
        ActionDefinition action{.id = profile.id + "-a" + std::to_string(i),
                                .label = "Action " + std::to_string(i) + (i % 3 == 0 ? " with a longer label" : ""),
                                .kind = ActionKind::keystroke,
                                .iconCodePoint = 0xE8B8 + (i % 7),
                                .accentValue = 0xFF000000 | std::int64_t((i * 2654435761u) & 0xFFFFFF),
                                .payload = {{"value", "ctrl+c"}}};
        if (i % 4 == 1)
            action.subtitle = "Subtitle " + std::to_string(i);
        if (i % 9 == 2)
            action.imagePath = picturePath().toStdString();
        if (i % 11 == 5) {
            action.kind = ActionKind::timer;
            action.payload = {{"duration", 3600}};
        }
        if (i % 13 == 7) {
            action.kind = ActionKind::lcdTicker;
            action.payload = {{"text", "Ticker"}};
        }
        if (everyLiveKind && i % 10 == 3) {
            action.kind = ActionKind::keyLogic;
            action.payload = {{"controlSurface", "wheel"}, {"clockwiseActionId", profile.id + "-a0"}};
        }
        if (everyLiveKind && i % 10 == 4) {
            action.kind = ActionKind::keyLogic;
            action.payload = {{"controlSurface", "stick3d"}};
        }
        if (everyLiveKind && i % 10 == 6) {
            action.kind = ActionKind::scraping;
            action.payload = Json::object();
        }
        profile.actions.push_back(action);
    }
    return profile;
}

struct Editor
{
    explicit Editor(std::vector<Profile> profiles)
    {
        const TimePoint now = timers.now();
        host = std::make_unique<HostState>(seedPairingSession(now, "bench"), std::vector<Device>{},
                                           HostIdentity{"host-001", "bench"}, std::move(profiles), SyncRevision{},
                                           timers, automation);
        scope.setHost(host.get());
        scope.setTimers(timers);
        window.resize(1920, 1080);
        AppTheme::apply(window);
        tab = new ProfilesTab(scope, &window);
        tab->setGeometry(window.rect());
        window.show();
        refresh();
        QApplication::processEvents();
        paint(); // the first paint fills the caches
    }

    void refresh() { tab->showSnapshot(host->toSnapshot()); }
    // Every paint event of the page, into an image of our own: the offscreen platform's flush of
    // the whole window (an image conversion it spreads over threads) is not the editor's cost.
    // Only the part of the page in view, as the screen shows it.
    void paint()
    {
        QWidget *area = tab->findChild<QScrollArea *>(QStringLiteral("gridPageView"))->viewport();
        if (frame.size() != area->size())
            frame = QImage(area->size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        area->render(&frame);
    }
    QImage frame;

    ManualTimerSource timers;
    RecordingHostAutomation automation;
    std::unique_ptr<HostState> host;
    AppStateScope scope{nullptr};
    QWidget window;
    ProfilesTab *tab = nullptr;
};

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::min<double>(double(values.size() - 1), fraction * double(values.size())));
    return values[index];
}

void report(benchmark::State &state, const std::string &name, const std::vector<double> &frames)
{
    state.counters[name + "_p99_ms"] = percentile(frames, 0.99);
    state.counters[name + "_max_ms"] = *std::max_element(frames.begin(), frames.end());
}

// One refresh, as a running timer's tick causes, and a full repaint of the page; the argument
// adds every live kind to the page.
void BM_RefreshAndRepaint(benchmark::State &state)
{
    Editor filled({makeProfile(0, true, state.range(0) != 0)});
    Editor empty({makeProfile(0, false)});
    // A running timer makes every tick a real change for its tile.
    test::runTask(filled.host->executeActionById("bench-0-a5", std::string("bench-0")));
    std::vector<double> filledFrames;
    std::vector<double> emptyFrames;
    QElapsedTimer clock;
    for (auto _ : state) {
        filled.timers.advance(1s);
        empty.timers.advance(1s);
        clock.start();
        filled.refresh();
        filled.paint();
        const double filledMs = double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        empty.refresh();
        empty.paint();
        const double emptyMs = double(clock.nsecsElapsed()) / 1e6;
        filledFrames.push_back(filledMs);
        emptyFrames.push_back(emptyMs);
        state.SetIterationTime(filledMs / 1000.0);
    }
    report(state, "filled", filledFrames);
    report(state, "empty", emptyFrames);
    state.counters["ratio_p99"] = percentile(filledFrames, 0.99) / std::max(1e-6, percentile(emptyFrames, 0.99));
}
BENCHMARK(BM_RefreshAndRepaint)
    ->ArgName("everyLiveKind")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// Choosing another profile in the selector until its page is painted.
void BM_ChooseProfile(benchmark::State &state)
{
    std::vector<Profile> profiles;
    for (int i = 0; i < 50; ++i)
        profiles.push_back(makeProfile(i, true));
    Editor editor(std::move(profiles));
    std::vector<double> frames;
    QElapsedTimer clock;
    int next = 1;
    for (auto _ : state) {
        QMenu *menu = editor.tab->findChild<QMenu *>(QStringLiteral("profileSelectorMenu"));
        QAction *choice = nullptr;
        const QString wanted = QStringLiteral("Bench %1").arg(next);
        for (QAction *entry : menu->actions())
            if (entry->text() == wanted)
                choice = entry;
        if (!choice) {
            state.SkipWithError("no such profile in the selector");
            break;
        }
        clock.start();
        choice->trigger();
        editor.paint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        next = (next + 1) % 50;
    }
    if (!frames.empty())
        report(state, "choose", frames);
}
BENCHMARK(BM_ChooseProfile)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// A profile of that many keystroke actions on a 3 x 5 grid: many pages, one of them shown.
Profile largeProfile(const std::string &id, int actions, int rows = 3, int columns = 5)
{
    Profile profile{.id = id, .name = "Large " + id, .gridRows = rows, .gridColumns = columns};
    profile.actions.reserve(std::size_t(actions));
    for (int i = 0; i < actions; ++i)
        profile.actions.push_back({.id = id + "-a" + std::to_string(i),
                                   .label = "Action " + std::to_string(i),
                                   .subtitle = "Subtitle " + std::to_string(i),
                                   .kind = ActionKind::keystroke,
                                   .iconCodePoint = 0xE8B8 + (i % 7),
                                   .payload = {{"value", "ctrl+c"}}});
    return profile;
}

QAction *selectorEntry(ProfilesTab &tab, const QString &name)
{
    QMenu *menu = tab.findChild<QMenu *>(QStringLiteral("profileSelectorMenu"));
    for (QAction *entry : menu->actions())
        if (entry->text() == name)
            return entry;
    return nullptr;
}

// Choosing a profile of the first argument's number of actions on a rows x columns grid (the
// other two), turning to its next page, and leaving it for a small one: the longest of these
// stretches on the GUI thread, and the resident memory before, while shown and once left. Run
// one case a process for the memory figures.
void BM_LargeProfile(benchmark::State &state)
{
    const int actions = int(state.range(0));
    Editor editor({makeProfile(0, true), largeProfile("large", actions, int(state.range(1)), int(state.range(2)))});
    std::vector<double> choose, turn, leave;
    QElapsedTimer clock;
    const auto timed = [&](std::vector<double> &into, auto step) {
        clock.start();
        step();
        editor.paint();
        into.push_back(double(clock.nsecsElapsed()) / 1e6);
    };
    const double rssBefore = bench::residentMib();
    const double liveBefore = bench::liveHeapMib();
    double rssShown = 0;
    for (auto _ : state) {
        QAction *large = selectorEntry(*editor.tab, QStringLiteral("Large large"));
        if (!large) {
            state.SkipWithError("no such profile in the selector");
            break;
        }
        timed(choose, [&] { large->trigger(); });
        rssShown = std::max(rssShown, bench::residentMib());
        auto *next = editor.tab->findChild<QAbstractButton *>(QStringLiteral("nextPage"));
        if (next)
            timed(turn, [&] { next->click(); });
        timed(leave, [&] { selectorEntry(*editor.tab, QStringLiteral("Bench 0"))->trigger(); });
        state.SetIterationTime((choose.back() + leave.back()) / 1000.0);
    }
    state.counters["rss_before_mib"] = rssBefore;
    state.counters["rss_shown_mib"] = rssShown;
    // Once the trim the editor asks for after a large page has run.
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    state.counters["rss_left_mib"] = bench::residentMib();
    // Equal live heaps tell that nothing of the large page is kept once it is left; the rest of
    // the resident memory is freed memory the allocator did not hand back.
    state.counters["heap_live_before_mib"] = liveBefore;
    state.counters["heap_live_left_mib"] = bench::liveHeapMib();
    // What one more trim would hand back here.
    releaseFreedMemory();
    state.counters["rss_left_trimmed_mib"] = bench::residentMib();
    if (!choose.empty()) {
        report(state, "choose", choose);
        report(state, "leave", leave);
        if (!turn.empty())
            report(state, "turn", turn);
    }
}
BENCHMARK(BM_LargeProfile)
    ->ArgNames({"actions", "rows", "columns"})
    ->Args({16384, 1, 1})
    ->Args({16384, 3, 5})
    ->Args({4096, 64, 64})
    ->Args({16384, 128, 128})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bruneld

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bruneld::loadAppFonts();
    return bruneld::bench::runNamedBenchmarks(argc, argv);
}
