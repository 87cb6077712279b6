#include "shared/runtime/log.h"

#include "domain/single_line_text.h"
#include "domain/utf8_prefix.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace bruneld {

namespace {
std::mutex &logMutex()
{
    static std::mutex mutex;
    return mutex;
}
LogSink &logSink()
{
    static LogSink sink;
    return sink;
}
} // namespace

void logLine(std::string_view component, std::string_view message)
{
    // One line each: what a peer sent (a name, an id) cannot add lines or reorder this one.
    const std::string shown = singleLineText(message);
    std::string line;
    line.reserve(component.size() + shown.size() + 3);
    line += '[';
    line += component;
    line += "] ";
    line += shown;
    std::lock_guard lock(logMutex());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (logSink())
        logSink()(line);
}

std::string logQuote(std::string_view text, std::size_t maxCharacters)
{
    const std::string_view kept = utf8Prefix(text, maxCharacters);
    return kept.size() < text.size() ? std::string(kept) + "\u2026" : std::string(text);
}

void setLogSink(LogSink sink)
{
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

} // namespace bruneld
