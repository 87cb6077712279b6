#pragma once

// The phone's side of a two-namespace run (with-phone-namespace.sh): its network namespace, its
// X display and its session bus with the keyring, and the small pointer tool run on either screen.

#include "e2e/host_process.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bruneld::test {

struct PhoneSide
{
    QString netns;
    QString display;
    QString xauthority;
    QString bus;
    // Why there is no phone side on this machine; empty when there is one.
    QString missing;

    static PhoneSide fromEnvironment()
    {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        PhoneSide side{.netns = environment.value(QStringLiteral("BRUNELD_PHONE_NETNS")),
                       .display = environment.value(QStringLiteral("BRUNELD_PHONE_DISPLAY")),
                       .xauthority = environment.value(QStringLiteral("BRUNELD_PHONE_XAUTHORITY")),
                       .bus = environment.value(QStringLiteral("BRUNELD_PHONE_BUS")),
                       .missing = environment.value(QStringLiteral("BRUNELD_PHONE_SIDE_ERROR"))};
        if (side.missing.isEmpty() && (side.netns.isEmpty() || side.display.isEmpty() || side.bus.isEmpty()))
            side.missing = QStringLiteral("not started by with-phone-namespace.sh");
        return side;
    }

    // What a phone-side program needs over the host side's environment.
    std::vector<std::pair<QString, QString>> environment() const
    {
        return {{QStringLiteral("DISPLAY"), display},
                {QStringLiteral("XAUTHORITY"), xauthority},
                {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus}};
    }
};

// Runs a short tool to its end, on the phone's side when `side` is given; its output, or nothing
// when it failed or did not end in time.
inline std::optional<std::string> runTool(const QString &program, const QStringList &arguments,
                                          const PhoneSide *side = nullptr, std::string *errors = nullptr)
{
    QProcess process;
    if (side) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : side->environment())
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
    }
    process.setChildProcessModifier(
        [netns = side ? side->netns.toLocal8Bit() : QByteArray()] { enterNetworkNamespace(netns); });
    process.start(program, arguments);
    const bool ended = process.waitForStarted(10000) && process.waitForFinished(30000);
    if (errors)
        *errors = process.readAllStandardError().toStdString();
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

} // namespace bruneld::test
