#pragma once

// The process's memory as the benchmarks report it.

#include <QFile>
#include <QList>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

namespace bruneld::bench {

// Resident memory in MiB.
inline double residentMib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// What the heap's live blocks take in MiB, the freed memory it keeps left out.
inline double liveHeapMib()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

} // namespace bruneld::bench
