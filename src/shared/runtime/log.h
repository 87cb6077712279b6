#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bruneld {

// Writes "[Component] message" to stdout, one line, flushed. Safe from any thread.
void logLine(std::string_view component, std::string_view message);

// What a log line may quote of text a peer sent: at most maxCharacters characters, with "…"
// when more was cut off.
inline constexpr std::size_t kLogQuoteCharacters = 80;
std::string logQuote(std::string_view text, std::size_t maxCharacters = kLogQuoteCharacters);

// Tests observe log lines through this; an empty function restores plain stdout only.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

} // namespace bruneld
