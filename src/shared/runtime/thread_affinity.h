#pragma once

// The thread an object belongs to, checked where work is handed between threads. A call from
// another thread is a fault of the caller: a build with assertions (no NDEBUG) prints where and
// aborts; a release build skips the check unless a test has set a handler, which then hears of
// each fault instead, in either build.

#include <thread>

namespace bruneld {

using ThreadCheckHandler = void (*)(const char *where);
// Null brings back the default. Returns the handler set before.
ThreadCheckHandler setThreadCheckHandler(ThreadCheckHandler handler);

class ThreadAffinity
{
public:
    // Owned by the thread that makes it.
    ThreadAffinity() = default;

    bool isCurrent() const { return std::this_thread::get_id() == m_owner; }
    // `where` names the call, for the report.
    void check(const char *where) const
    {
        if (checked() && !isCurrent())
            reportWrongThread(where);
    }

private:
    static bool checked();
    static void reportWrongThread(const char *where);

    std::thread::id m_owner = std::this_thread::get_id();
};

} // namespace bruneld
