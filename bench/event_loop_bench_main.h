#pragma once

// The main of a benchmark whose code hands results back through the event loop: an application
// object of its own, in Qt's test mode so no real user folder is touched.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>

namespace bruneld::bench {

inline int runWithEventLoop(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bruneld::bench
