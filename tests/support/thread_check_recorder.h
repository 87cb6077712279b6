#pragma once

#include "shared/runtime/thread_affinity.h"

#include <mutex>
#include <string>
#include <vector>

namespace bruneld::test {

// While it lives, the thread checks report to it instead of aborting, in every build.
class ThreadCheckRecorder
{
public:
    ThreadCheckRecorder()
    {
        std::lock_guard lock(mutex());
        found().clear();
        m_previous = setThreadCheckHandler(&record);
    }
    ~ThreadCheckRecorder() { setThreadCheckHandler(m_previous); }
    ThreadCheckRecorder(const ThreadCheckRecorder &) = delete;
    ThreadCheckRecorder &operator=(const ThreadCheckRecorder &) = delete;

    // The `where` of each fault so far, in order.
    std::vector<std::string> faults() const
    {
        std::lock_guard lock(mutex());
        return found();
    }

private:
    static void record(const char *where)
    {
        std::lock_guard lock(mutex());
        found().emplace_back(where);
    }
    static std::mutex &mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::vector<std::string> &found()
    {
        static std::vector<std::string> instance;
        return instance;
    }

    ThreadCheckHandler m_previous = nullptr;
};

} // namespace bruneld::test
