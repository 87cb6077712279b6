/*
 * Carries a signal from its handler into the event loop as one byte through a socket pair. The
 * constructor makes the pair and its notifier before it installs the handler, received() turns the
 * byte into a quit, and the destructor takes it all down in reverse.
 */
#include "app/quit_on_signals.h"

#include "shared/runtime/log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace bruneld {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// [0] written by the handler, [1] read by the notifier; one pair for the process.
int g_pipe[2] = {-1, -1};

void restoreDefaults()
{
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
}

extern "C" void onSignal(int number)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

const char *signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        logLine("App", "Could not watch for end signals: " + std::string(std::strerror(errno)));
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::received);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are resumed where they can be, rather than failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    // The pair was never made, so no handler was installed either.
    if (g_pipe[0] < 0)
        return;
    // Defaults come back first: a signal after the closing would have the handler write to a
    // closed or reused descriptor.
    restoreDefaults();
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitOnSignals::received()
{
    unsigned char byte = 0;
    if (::read(g_pipe[1], &byte, 1) != 1)
        return;
    restoreDefaults();
    m_notifier->setEnabled(false);
    logLine("App", std::string("Ending on ") + signalName(byte));
    QCoreApplication::quit();
}

} // namespace bruneld
