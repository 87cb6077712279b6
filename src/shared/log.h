#pragma once

#include <functional>
#include <string_view>

namespace bruneld {

// Writes "[Component] message" to stdout, one line, flushed. Safe from any thread.
void logLine(std::string_view component, std::string_view message);

// Tests observe log lines through this; an empty function restores plain stdout only.
using LogSink = std::function<void(std::string_view line)>;
void setLogSink(LogSink sink);

} // namespace bruneld
