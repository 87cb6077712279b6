#pragma once

// One host process for the process tests: fresh (or given) home, data and settings folders, a
// working directory "work" beside them (its "Profiles" folder is the host's profiles folder), its
// output collected line by line while the test's own event loop keeps running. Killed, with
// everything it started in its process group, when the object goes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bruneld::test {

struct HostProcessOptions
{
    QStringList arguments{};
    // Folder that holds HOME and the XDG folders; "" for a temporary one of this object.
    QString root{};
    // Keeps $DISPLAY and runs on it (the X11 input backend needs one); else offscreen.
    bool onDisplay = false;
    // Lets the test write commands to the program's standard input.
    bool withInput = false;
    // When set, the working directory's "Profiles" folder holds it as "deck.json".
    QByteArray profileFile{};
    // Files written below the root folder before the start (path relative to it, content).
    std::vector<std::pair<QString, QByteArray>> files{};
    // Variables set last, over the ones above (another screen's DISPLAY, a session bus).
    std::vector<std::pair<QString, QString>> environment{};
    // A network namespace file (/proc/PID/ns/net) to run the program in; "" for this one's.
    QString networkNamespace{};
};

// For a child process modifier: enters the network namespace in `file`, or ends the child.
inline void enterNetworkNamespace(const QByteArray &file)
{
    if (file.isEmpty())
        return;
    const int descriptor = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::setns(descriptor, CLONE_NEWNET) != 0)
        ::_exit(126);
    ::close(descriptor);
}

class HostProcess
{
public:
    using Options = HostProcessOptions;

    explicit HostProcess(const QString &program, Options options = {})
    {
        const QString root = options.root.isEmpty() ? m_folders.path() : options.root;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = root + QLatin1Char('/') + QString::fromLatin1(name);
            QDir().mkpath(folder);
            environment.insert(QString::fromLatin1(name), folder);
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           options.onDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        // Never the user's session bus (credential store).
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("USERPROFILE"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!options.onDisplay)
            environment.remove(QStringLiteral("DISPLAY"));
        for (const auto &[name, value] : options.environment)
            environment.insert(name, value);
        for (const auto &[path, content] : options.files) {
            const QString file = root + QLatin1Char('/') + path;
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile out(file);
            if (out.open(QIODevice::WriteOnly))
                out.write(content);
        }
        m_workingDirectory = QFileInfo(root).canonicalFilePath() + QStringLiteral("/work");
        QDir().mkpath(m_workingDirectory);
        if (!options.profileFile.isEmpty()) {
            QDir().mkpath(profilesFolder());
            QFile file(profilesFolder() + QStringLiteral("/deck.json"));
            if (file.open(QIODevice::WriteOnly))
                file.write(options.profileFile);
        }
        m_process.setWorkingDirectory(m_workingDirectory);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setChildProcessModifier([netns = options.networkNamespace.toLocal8Bit()] {
            ::setpgid(0, 0);
            enterNetworkNamespace(netns);
        });
        m_process.start(program, options.arguments, options.withInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
        m_started = m_process.waitForStarted(10000);
    }

    ~HostProcess() { stop(); }

    // Ends the process (a request first, then a kill) and whatever it started.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(m_process.processId());
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            m_process.waitForFinished(5000);
        }
        ::kill(-group, SIGKILL);
        collect();
    }

    bool started() const { return m_started; }
    // Asks the program to end, as the session does at log-off (SIGTERM).
    void terminate() { m_process.terminate(); }
    // Waits for the process to end by itself; false when it still runs after `timeoutMs`.
    bool waitForExit(int timeoutMs = 30000)
    {
        const bool ended = QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        collect();
        return ended;
    }
    // The exit code of a process that ended by itself; -1 while it runs or after a crash.
    int exitCode() const
    {
        if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QString profilesFolder() const { return m_workingDirectory + QStringLiteral("/Profiles"); }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    const std::string &output()
    {
        collect();
        return m_output;
    }
    // What the process wrote to its standard error (a crash report, say).
    const std::string &errors()
    {
        collect();
        return m_errors;
    }

    void write(const std::string &line)
    {
        m_process.write(QByteArray::fromStdString(line + "\n"));
        m_process.waitForBytesWritten(5000);
    }

    // Reads the host's output until a line equal to `line` arrives, the host ends or time runs out.
    bool waitForLine(const std::string &line, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
                   [&] {
                       collect();
                       return hasLine(line) || m_process.state() != QProcess::Running;
                   },
                   timeoutMs)
               && hasLine(line);
    }
    // Where the first line equal to `line` starts in the output; npos when none.
    std::size_t linePosition(const std::string &line) const
    {
        if (m_output.starts_with(line + "\n"))
            return 0;
        const std::size_t found = m_output.find("\n" + line + "\n");
        return found == std::string::npos ? found : found + 1;
    }
    bool hasLine(const std::string &line) const
    {
        return m_output.starts_with(line + "\n") || m_output.find("\n" + line + "\n") != std::string::npos;
    }
    // Lines beginning with `prefix`, from the start of the run up to now.
    int countLines(const std::string &prefix)
    {
        collect();
        int count = 0;
        std::size_t start = 0;
        while (start < m_output.size()) {
            const std::size_t end = m_output.find('\n', start);
            if (end == std::string::npos)
                break;
            if (m_output.compare(start, prefix.size(), prefix) == 0)
                ++count;
            start = end + 1;
        }
        return count;
    }

private:
    void collect()
    {
        m_output += m_process.readAllStandardOutput().toStdString();
        m_errors += m_process.readAllStandardError().toStdString();
    }

    QTemporaryDir m_folders;
    QString m_workingDirectory;
    QProcess m_process;
    std::string m_output;
    std::string m_errors;
    bool m_started = false;
};

} // namespace bruneld::test
