#pragma once

// The main of a benchmark whose code hands results back through the event loop: an application
// object of its own, in Qt's test mode so no real user folder is touched.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>

namespace bruneld::bench {

// The benchmarks the command line names, once the caller has made its application object.
inline int runNamedBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int runWithEventLoop(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    return runNamedBenchmarks(argc, argv);
}

} // namespace bruneld::bench
