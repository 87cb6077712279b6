/*
 * Takes over the log sink on construction and keeps every line handed to it, in order, for
 * whole-line or prefix searches until destruction.
 */
#pragma once

// Collects log lines for the lifetime of the object.

#include "shared/runtime/log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bruneld::test {

class LogCapture
{
public:
    LogCapture()
    {
        // The line arrives as a view, so its text is copied here to outlast the call.
        setLogSink([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    // The sink is left empty, not set back to an earlier one, so two captures must not overlap.
    ~LogCapture() { setLogSink({}); }
    // The sink holds this object's address; a copy would receive no lines, yet clear the sink when
    // destroyed.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<std::string> &lines() const { return m_lines; }
    bool contains(const std::string &line) const
    {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    bool containsPrefix(const std::string &prefix) const
    {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string &line) { return line.starts_with(prefix); });
    }
    long countPrefix(const std::string &prefix) const
    {
        return std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string &line) { return line.starts_with(prefix); });
    }

private:
    std::vector<std::string> m_lines;
};

} // namespace bruneld::test
