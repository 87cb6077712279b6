#pragma once

// What the process holds in memory, for the benchmarks that report memory after their load.

#include <QFile>
#include <QList>

#include <unistd.h>

namespace bruneld::bench {

// The process's resident memory in MiB.
inline double residentMib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

} // namespace bruneld::bench
