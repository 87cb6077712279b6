/*
 * Decides whether a wrong-thread call is checked for and where its report goes, with one atomic
 * handler shared by the whole process.
 */
#include "shared/runtime/thread_affinity.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace bruneld {

namespace {

std::atomic<ThreadCheckHandler> threadCheckHandler{nullptr};

} // namespace

ThreadCheckHandler setThreadCheckHandler(ThreadCheckHandler handler)
{
    return threadCheckHandler.exchange(handler);
}

bool ThreadAffinity::checked()
{
#ifdef NDEBUG
    return threadCheckHandler.load(std::memory_order_relaxed) != nullptr;
#else
    return true;
#endif
}

void ThreadAffinity::reportWrongThread(const char *where)
{
    // Loaded once into a local, so a handler reset by another thread in between cannot lead to a
    // null call.
    if (const ThreadCheckHandler handler = threadCheckHandler.load()) {
        handler(where);
        return;
    }
    std::fprintf(stderr, "Bruneld: %s was called off its thread\n", where);
    std::abort();
}

} // namespace bruneld
