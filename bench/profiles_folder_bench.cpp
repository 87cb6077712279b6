// The GUI thread while the Profiles folder fills up: a 50 MB file and 500 profile files arrive
// (written by another thread, as a copy or a sync tool would) in the folder a host watches.
// Reported: gui_stretch_ms, the longest time the GUI thread's event loop did not turn from the
// first file written until the host had taken in the folder (goal: under 50 ms); loaded, the
// profiles read.

#include "state/host/profile_folder_sync.h"
#include "state/host_state.h"
#include "state/seeds/seed_workspace.h"

#include "support/recording_host_automation.h"
#include "support/run_task.h"

#include "event_loop_bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace bruneld;

constexpr int fileCount = 500;
constexpr qint64 bigFileBytes = 50 * 1000 * 1000;

QByteArray profileFile(int index)
{
    QByteArray json = R"({"id":"folder-)" + QByteArray::number(index) + R"(","name":"Folder deck","actions":[)";
    for (int i = 0; i < 15; ++i) {
        if (i > 0)
            json += ',';
        json += R"({"id":"a)" + QByteArray::number(i) + R"(","label":"Key )" + QByteArray::number(i)
                + R"(","kind":"keystroke","payload":{"keys":"ctrl+shift+)" + QByteArray::number(i % 10) + R"("}})";
    }
    return json + "]}";
}

void writeFolder(const QString &folder)
{
    {
        // A profile whose one label holds 50 MB.
        QFile big(QDir(folder).filePath(QStringLiteral("big.json")));
        if (big.open(QIODevice::WriteOnly)) {
            big.write(R"({"id":"big","name":")");
            const QByteArray block(1 << 20, 'x');
            for (qint64 written = 0; written < bigFileBytes; written += block.size())
                big.write(block);
            big.write(R"("})");
        }
    }
    for (int i = 0; i < fileCount; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("deck-%1.json").arg(i, 3, 10, QLatin1Char('0'))));
        if (file.open(QIODevice::WriteOnly))
            file.write(profileFile(i));
    }
}

// Runs the event loop until `done` holds or `limit` has passed; whether it held.
template <typename Done>
bool turnUntil(Done done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void BM_ProfilesFolderFillsUp(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        RecordingHostAutomation automation;
        HostStateOptions options;
        options.profileSyncOnWorkerThread = true;
        auto host = createSeedHostState(TimerSource::system(), automation, std::move(options));
        const std::size_t seed = host->profiles().size();
        test::runTask(host->startProfileFolderSync(dir.path()));

        QElapsedTimer clock;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, clock.restart()); });
        std::atomic<bool> written = false;
        clock.start();
        tick.start();
        std::thread writer([&] {
            writeFolder(dir.path());
            written = true;
        });
        // Done once everything is written and the host holds what the folder's bounds let in
        // (big.json, left out for its size, takes one of the places by name).
        const bool done =
            turnUntil([&] { return written && host->profiles().size() >= seed + std::size_t(kMaxProfileFiles) - 1; },
                      std::chrono::seconds(120));
        writer.join();
        // The last reload may still be applying: a second more of watching.
        turnUntil([] { return false; }, std::chrono::seconds(1));
        tick.stop();
        longest = std::max(longest, clock.elapsed());
        if (!done)
            state.SkipWithError("the host did not take in the folder");
        state.counters["gui_stretch_ms"] = double(longest);
        state.counters["loaded"] = double(host->profiles().size() - seed);
    }
}
BENCHMARK(BM_ProfilesFolderFillsUp)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The folder sync hands its passes back through the event loop.
int main(int argc, char **argv)
{
    return bruneld::bench::runWithEventLoop(argc, argv);
}
