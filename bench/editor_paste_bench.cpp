// A paste of 10 MB into the action editor's Text To Type, and of 1 MB of lines into its Title,
// on the host's Profiles tab offscreen: the longest busy stretch of the GUI thread from the key to
// the last event it caused (a stretch runs from the dispatcher's awake to aboutToBlock), and the
// resident memory once the field is emptied and the clipboard let go, against before the paste.
// Goals: stretch < 100 ms, memory back within 10 %.

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "app/line_editor.h"
#include "app/plain_text_editor.h"
#include "features/host/presentation/profiles/grid_tile.h"
#include "features/host/presentation/profiles/profiles_tab.h"
#include "platform/memory_release.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/host_state.h"
#include "state/seeds/seed_workspace.h"
#include "support/recording_host_automation.h"

#include "event_loop_bench_main.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

double residentMib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The longest busy stretch of the GUI thread while recording.
class LongestStretch
{
public:
    LongestStretch()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [this] {
            if (!m_busy) {
                m_busy = true;
                m_clock.start();
            }
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
            if (m_busy && m_recording)
                m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6);
            m_busy = false;
        });
    }
    void start()
    {
        m_longest = 0;
        m_busy = false;
        m_recording = true;
    }
    double stop()
    {
        m_recording = false;
        return m_longest;
    }

private:
    QElapsedTimer m_clock;
    bool m_busy = false;
    bool m_recording = false;
    double m_longest = 0;
};

// Runs the loop, blocking in the dispatcher between events as the app does, for that long.
void idleFor(std::chrono::milliseconds period)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (clock.elapsed() < period.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Editor
{
    Editor()
    {
        const Profile profile{
            .id = "bench",
            .name = "Bench",
            .actions = {ActionDefinition{
                .id = "text", .label = "Greeting", .kind = ActionKind::text, .payload = {{"text", "hello"}}}}};
        host = std::make_unique<HostState>(seedPairingSession(timers.now(), "bench"), std::vector<Device>{},
                                           HostIdentity{"host-001", "bench"}, std::vector<Profile>{profile},
                                           SyncRevision{}, timers, automation);
        scope.setHost(host.get());
        scope.setTimers(timers);
        window.resize(1590, 950);
        AppTheme::apply(window);
        tab = new ProfilesTab(scope, &window);
        tab->setGeometry(window.rect());
        window.show();
        tab->showSnapshot(host->toSnapshot());
        idleFor(100ms);
        // A click on the tile selects it (and runs nothing).
        for (GridTile *tile : tab->findChildren<GridTile *>())
            if (tile->inputs().slot == 0) {
                const QPointF at = QRectF(tile->rect()).center();
                QMouseEvent down(QEvent::MouseButtonPress, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(tile, &down);
                QMouseEvent up(QEvent::MouseButtonRelease, at, tile->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                               Qt::NoModifier);
                QApplication::sendEvent(tile, &up);
            }
        idleFor(300ms);
    }

    ManualTimerSource timers;
    RecordingHostAutomation automation;
    std::unique_ptr<HostState> host;
    AppStateScope scope{nullptr};
    QWidget window;
    ProfilesTab *tab = nullptr;
};

QString linesOf(qsizetype bytes)
{
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again and again.\n");
    QString text;
    text.reserve(bytes);
    while (text.size() + line.size() <= bytes)
        text += line;
    return text;
}

void press(QWidget *editor, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(editor, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(editor, &up);
}

// Pastes `bytes` of text into the field, then empties it and lets go of the clipboard.
template <class Field>
void pasteAndClear(benchmark::State &state, Editor &editor, Field *field, qsizetype bytes)
{
    LongestStretch stretch;
    field->setFocus();
    idleFor(200ms);
    const double before = residentMib();
    double longest = 0;
    for (auto _ : state) {
        auto *data = new QMimeData;
        data->setText(linesOf(bytes));
        QGuiApplication::clipboard()->setMimeData(data);
        idleFor(100ms);
        stretch.start();
        // Posted, as a key reaches the window.
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        idleFor(500ms);
        longest = std::max(longest, stretch.stop());
        const ActionDefinition &stored = editor.host->profiles()[0].actions[0];
        state.counters["stored_chars"] = double(stored.label.size() + stored.payload.dump().size());
        press(field, Qt::Key_A, Qt::ControlModifier);
        press(field, Qt::Key_Delete, Qt::NoModifier);
        QGuiApplication::clipboard()->clear();
        idleFor(300ms);
    }
    const double after = residentMib();
    state.counters["longest_stretch_ms"] = longest;
    state.counters["resident_before_mib"] = before;
    state.counters["resident_after_mib"] = after;
    state.counters["resident_growth_pct"] = before > 0 ? (after - before) / before * 100.0 : 0;
}

void BM_PasteTenMegabytesIntoTextToType(benchmark::State &state)
{
    Editor editor;
    auto *field = editor.tab->findChild<PlainTextEditor *>();
    if (!field) {
        state.SkipWithError("no Text To Type field");
        return;
    }
    pasteAndClear(state, editor, field, 10 * 1024 * 1024);
}
BENCHMARK(BM_PasteTenMegabytesIntoTextToType)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PasteOneMegabyteOfLinesIntoTheTitle(benchmark::State &state)
{
    Editor editor;
    LineEditor *field = nullptr;
    for (LineEditor *candidate : editor.tab->findChildren<LineEditor *>())
        if (candidate->parentWidget() && candidate->parentWidget()->objectName() == QStringLiteral("inspectorTitle"))
            field = candidate;
    if (!field) {
        state.SkipWithError("no Title field");
        return;
    }
    pasteAndClear(state, editor, field, 1024 * 1024);
    state.counters["title_height_px"] = double(field->height());
}
BENCHMARK(BM_PasteOneMegabyteOfLinesIntoTheTitle)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bruneld

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GLib dispatcher says awake only after dispatching: its stretches would miss the work.
    qputenv("QT_NO_GLIB", "1");
    bruneld::keepFreedBlocksReturnable(); // as the host's start does
    QApplication application(argc, argv);
    bruneld::loadAppFonts();
    return bruneld::bench::runNamedBenchmarks(argc, argv);
}
