#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bruneld {

// Writes "[Component] message" to stdout (and to the log file, when one is set), one line,
// flushed. Safe from any thread.
void logLine(std::string_view component, std::string_view message);

// A line never holds more bytes than this, its line break included: a longer message is cut,
// with "…" at the cut.
inline constexpr std::size_t kMaxLogLineBytes = 4096;

// What a log line may quote of text a peer sent: at most maxCharacters characters, with "…"
// when more was cut off.
inline constexpr std::size_t kLogQuoteCharacters = 80;
std::string logQuote(std::string_view text, std::size_t maxCharacters = kLogQuoteCharacters);

// The log file of the run: every line goes there too. When it reaches maxBytes it becomes
// path + ".1" (replacing the one before) and a new file begins, so at most twice that is kept.
// False when the file cannot be opened (the log goes on to stdout only). An empty path stops
// writing to a file.
inline constexpr std::size_t kMaxLogFileBytes = 1024 * 1024;
bool setLogFile(const std::string &path, std::size_t maxBytes = kMaxLogFileBytes);

// Tests observe log lines through this; an empty function restores plain stdout only.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

} // namespace bruneld
