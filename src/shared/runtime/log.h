#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bruneld {

// Writes "[Component] message" to stdout (and to the log file, when one is set, after the local
// time to the millisecond: "2026-12-18 09:30:05.123 "), one line, flushed; bytes that are not
// UTF-8 are written as \xNN. Safe from any thread.
void logLine(std::string_view component, std::string_view message);

// A line never holds more bytes than this, its line break and the log file's time included: a
// longer message is cut, with "…" at the cut.
inline constexpr std::size_t kMaxLogLineBytes = 4096;
inline constexpr std::size_t kLogTimeStampBytes = 24;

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
