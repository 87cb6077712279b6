#include "fuzz_input.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace bruneld::fuzz {

namespace {

using Clock = std::chrono::steady_clock;

// One input at a time: its start in clock ticks (0 while none runs) and its limit.
std::atomic<std::int64_t> g_started{0};
std::atomic<std::int64_t> g_limitMs{0};

std::atomic<bool> g_reporting{false};

[[noreturn]] void reportSlow(std::int64_t elapsedMs, std::int64_t limitMs)
{
    // The watchdog and the end of the input may both see it: one report, one abort, so that
    // libFuzzer's handler writes the input undisturbed.
    if (g_reporting.exchange(true))
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    std::fprintf(stderr, "fuzz: one input kept the handler busy for %lld ms, beyond the %lld ms it may take\n",
                 static_cast<long long>(elapsedMs), static_cast<long long>(limitMs));
    std::abort();
}

std::int64_t elapsedMs(std::int64_t startedTicks)
{
    const auto started = Clock::time_point(Clock::duration(startedTicks));
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
}

void startWatchdog()
{
    static const bool started = [] {
        // A hung handler never returns: this thread reports it while it hangs.
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::int64_t ticks = g_started.load();
                const std::int64_t limit = g_limitMs.load();
                if (ticks != 0 && elapsedMs(ticks) > limit)
                    reportSlow(elapsedMs(ticks), limit);
            }
        }).detach();
        return true;
    }();
    (void)started;
}

} // namespace

std::string expandRepeats(std::string_view input)
{
    std::string out;
    out.reserve(input.size());
    std::size_t at = 0;
    while (at < input.size()) {
        const std::size_t open = input.find("@*", at);
        if (open == std::string_view::npos)
            break;
        out.append(input.substr(at, open - at));
        std::size_t cursor = open + 2;
        std::uint64_t count = 0;
        std::size_t digits = 0;
        while (cursor < input.size() && input[cursor] >= '0' && input[cursor] <= '9' && digits < 9) {
            count = count * 10 + static_cast<std::uint64_t>(input[cursor] - '0');
            ++cursor;
            ++digits;
        }
        const std::size_t close = cursor < input.size() && input[cursor] == ':' ? input.find('@', cursor + 1)
                                                                                : std::string_view::npos;
        if (digits == 0 || close == std::string_view::npos) {
            // Not a repeat: the "@" stays as it is.
            out.push_back('@');
            at = open + 1;
            continue;
        }
        const std::string_view fragment = input.substr(cursor + 1, close - cursor - 1);
        if (!fragment.empty()) {
            const std::size_t room = maxExpandedSize > out.size() ? maxExpandedSize - out.size() : 0;
            const std::uint64_t copies = std::min<std::uint64_t>(count, room / fragment.size());
            for (std::uint64_t i = 0; i < copies; ++i)
                out.append(fragment);
        }
        at = close + 1;
    }
    if (at < input.size())
        out.append(input.substr(at));
    return out;
}

std::size_t nestingDepth(std::string_view json)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

InputTimeBound::InputTimeBound(std::chrono::milliseconds limit) : m_start(Clock::now()), m_limit(limit)
{
    startWatchdog();
    g_limitMs.store(limit.count());
    g_started.store(m_start.time_since_epoch().count());
}

InputTimeBound::~InputTimeBound()
{
    g_started.store(0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start);
    if (took > m_limit)
        reportSlow(took.count(), m_limit.count());
}

} // namespace bruneld::fuzz
