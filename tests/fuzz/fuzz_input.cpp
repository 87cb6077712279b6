#include "fuzz_input.h"

#include "shared/runtime/log.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace bruneld::fuzz {

namespace {

// One input at a time: the CPU clock of the thread that handles it, where that clock stood when
// the input began (-1 while none runs) and the limit. CPU time, not wall time: a machine busy
// with other work must not turn a normal input into a finding (a handler that waits forever is
// libFuzzer's -timeout).
std::atomic<clockid_t> g_clock{CLOCK_THREAD_CPUTIME_ID};
std::atomic<std::int64_t> g_startedNs{-1};
std::atomic<std::int64_t> g_limitMs{0};
std::atomic<bool> g_reporting{false};
std::atomic<bool> g_logChecked{false};

std::int64_t nowNs(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

[[noreturn]] void reportSlow(std::int64_t elapsedMs, std::int64_t limitMs)
{
    // The watchdog and the end of the input may both see it: one report, one abort, so that
    // libFuzzer's handler writes the input undisturbed.
    if (g_reporting.exchange(true))
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    std::fprintf(stderr,
                 "fuzz: one input kept the handler busy for %lld ms of CPU time, beyond the %lld ms it may take\n",
                 static_cast<long long>(elapsedMs), static_cast<long long>(limitMs));
    std::abort();
}

void startWatchdog()
{
    static const bool started = [] {
        // A handler that never returns is reported while it runs.
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::int64_t started = g_startedNs.load();
                if (started < 0)
                    continue;
                const std::int64_t elapsedMs = (nowNs(g_clock.load()) - started) / 1'000'000;
                if (g_startedNs.load() == started && elapsedMs > g_limitMs.load())
                    reportSlow(elapsedMs, g_limitMs.load());
            }
        }).detach();
        return true;
    }();
    (void)started;
}

// Appends up to `count` copies of `fragment` while they fit whole in `limit`; with `numbered`,
// each "#" in copy i is i.
void appendCopies(std::string &out, std::string_view fragment, std::uint64_t count, bool numbered, std::size_t limit)
{
    const std::size_t marks = numbered ? std::size_t(std::count(fragment.begin(), fragment.end(), '#')) : 0;
    if (fragment.empty() || marks == 0) {
        const std::size_t room = limit > out.size() ? limit - out.size() : 0;
        const std::uint64_t copies = fragment.empty() ? 0 : std::min<std::uint64_t>(count, room / fragment.size());
        for (std::uint64_t i = 0; i < copies; ++i)
            out.append(fragment);
        return;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        if (out.size() + fragment.size() + marks * (number.size() - 1) > limit)
            return;
        for (const char c : fragment) {
            if (c == '#')
                out.append(number);
            else
                out.push_back(c);
        }
    }
}

} // namespace

std::string expandRepeats(std::string_view input, std::size_t limit)
{
    std::string out;
    out.reserve(input.size());
    std::size_t at = 0;
    while (at < input.size()) {
        std::size_t open = input.find('@', at);
        while (open != std::string_view::npos && open + 1 < input.size() && input[open + 1] != '*'
               && input[open + 1] != '#')
            open = input.find('@', open + 1);
        if (open == std::string_view::npos || open + 1 >= input.size())
            break;
        out.append(input.substr(at, open - at));
        const bool numbered = input[open + 1] == '#';
        std::size_t cursor = open + 2;
        std::uint64_t count = 0;
        std::size_t digits = 0;
        while (cursor < input.size() && input[cursor] >= '0' && input[cursor] <= '9' && digits < 9) {
            count = count * 10 + static_cast<std::uint64_t>(input[cursor] - '0');
            ++cursor;
            ++digits;
        }
        const std::size_t close =
            cursor < input.size() && input[cursor] == ':' ? input.find('@', cursor + 1) : std::string_view::npos;
        if (digits == 0 || close == std::string_view::npos) {
            // Not a repeat: the "@" stays as it is.
            out.push_back('@');
            at = open + 1;
            continue;
        }
        appendCopies(out, input.substr(cursor + 1, close - cursor - 1), count, numbered, limit);
        at = close + 1;
    }
    if (at < input.size())
        out.append(input.substr(at));
    // A handler reads what the input stands for, so a long text may take longer: under the
    // sanitizers a megabyte of malformed JSON costs two to three seconds of CPU for each parse.
    if (g_startedNs.load() >= 0 && out.size() > input.size())
        g_limitMs.fetch_add(static_cast<std::int64_t>(out.size() - input.size()) * perMiBTimeAllowance.count()
                            / (1024 * 1024));
    return out;
}

JsonShape jsonShape(std::string_view json)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::size_t keys = 0;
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
        } else if (c == ':') {
            ++keys;
        }
    }
    return {deepest, keys};
}

void checkLogLines(std::function<void(std::string_view line)> also)
{
    g_logChecked.store(true);
    setLogSink([also = std::move(also)](std::string_view line) {
        if (line.size() > maxLogLineBytes) {
            std::fprintf(stderr, "fuzz: the product logged a line of %zu bytes: %.120s...\n", line.size(), line.data());
            std::abort();
        }
        if (line.find_first_of("\n\r") != std::string_view::npos) {
            std::fprintf(stderr, "fuzz: the product logged a line break: %.120s...\n", line.data());
            std::abort();
        }
        if (also)
            also(line);
    });
}

InputTimeBound::InputTimeBound(std::chrono::milliseconds limit)
{
    startWatchdog();
    if (!g_logChecked.load())
        checkLogLines();
    clockid_t clock{};
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0) {
        std::fprintf(stderr, "fuzz: no CPU clock for this thread\n");
        std::abort();
    }
    g_clock.store(clock);
    g_limitMs.store(limit.count());
    m_startNs = nowNs(clock);
    g_startedNs.store(m_startNs);
}

InputTimeBound::~InputTimeBound()
{
    g_startedNs.store(-1);
    const std::int64_t tookMs = (nowNs(g_clock.load()) - m_startNs) / 1'000'000;
    // The limit may have grown while the input was expanded.
    const std::int64_t limitMs = g_limitMs.load();
    if (tookMs > limitMs)
        reportSlow(tookMs, limitMs);
}

} // namespace bruneld::fuzz
