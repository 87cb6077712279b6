#pragma once

// A child program whose standard output is one JSON object per line (the test phone, a target
// window), read while the test's own event loop keeps running. Killed, with its process group,
// when the object goes.

#include "domain/json.h"

#include <QProcess>
#include <QTest>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace bruneld::test {

constexpr int kJsonLineWaitMs = 60000; // a loaded two-core machine starts a Qt program and WebRTC slowly

class JsonLineProcess
{
public:
    JsonLineProcess(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
    }
    ~JsonLineProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            const pid_t group = pid_t(m_process.processId());
            m_process.kill();
            m_process.waitForFinished(5000);
            ::kill(-group, SIGKILL);
        }
    }

    // The first line (from the start) whose "event" or own key matches, waiting for it.
    std::optional<Json> waitFor(const std::function<bool(const Json &)> &match, int timeoutMs = kJsonLineWaitMs)
    {
        std::optional<Json> found;
        (void)QTest::qWaitFor(
            [&] {
                collect();
                for (const Json &line : m_lines)
                    if (match(line)) {
                        found = line;
                        return true;
                    }
                return m_process.state() == QProcess::NotRunning && !m_process.bytesAvailable();
            },
            timeoutMs);
        return found;
    }
    std::optional<Json> waitForEvent(const std::string &event, int timeoutMs = kJsonLineWaitMs)
    {
        return waitFor([&](const Json &line) { return line.value("event", std::string()) == event; }, timeoutMs);
    }
    // Waits for the end; the exit status, or -1 when it did not end in time.
    int finish(int timeoutMs = kJsonLineWaitMs)
    {
        (void)QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        collect();
        if (m_process.state() != QProcess::NotRunning)
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Waits for a first line that is no JSON object (a window id, say).
    bool waitForPlainLine(int timeoutMs = kJsonLineWaitMs)
    {
        return QTest::qWaitFor(
                   [&] {
                       collect();
                       return m_otherLines > 0 || m_process.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
               && m_otherLines > 0;
    }
    const std::vector<Json> &lines()
    {
        collect();
        return m_lines;
    }
    std::string transcript()
    {
        collect();
        std::string text;
        for (const Json &line : m_lines)
            text += line.dump() + "\n";
        return text + m_process.readAllStandardError().toStdString();
    }

private:
    void collect()
    {
        m_buffer += m_process.readAllStandardOutput().toStdString();
        for (std::size_t end; (end = m_buffer.find('\n')) != std::string::npos;) {
            Json line = Json::parse(m_buffer.substr(0, end), nullptr, false);
            m_buffer.erase(0, end + 1);
            if (line.is_object())
                m_lines.push_back(std::move(line));
            else
                m_otherLines += 1;
        }
    }

    QProcess m_process;
    std::string m_buffer;
    std::vector<Json> m_lines;
    int m_otherLines = 0;
};

} // namespace bruneld::test
