#pragma once

// The program's command line: read before anything else, so that --help, --version and a bad
// argument need no display and touch no folder.

#include "app/platform_role.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace bruneld {

struct CommandLine
{
    PlatformRole role = PlatformRole::desktopHost;
    // The absolute folder of --data-dir; none: the default folders.
    std::optional<QString> dataFolder{};
};

struct CommandLineOutcome
{
    // Set when the program is to start.
    std::optional<CommandLine> run{};
    // Otherwise: what to print and the exit code (0 for --help and --version, 2 for a mistake).
    QString text{};
    int exitCode = 0;
};

// Exit code of a command line the program cannot use.
inline constexpr int kUsageExitCode = 2;

// `arguments` as main got them, the program first. Toolkit options (-platform NAME, -display
// NAME, ...) are let through for the application object to take. Looks at folders, creates none.
CommandLineOutcome parseCommandLine(const QStringList &arguments);

// The version --version prints.
QString programVersion();

} // namespace bruneld
