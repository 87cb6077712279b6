/*
 * Turns the arguments into either a run to start or a text to print with an exit code. Parsing
 * goes first, then help and version, then stray arguments, the role and the data folder; the first
 * of these that settles the matter returns at once. The data folder is checked against the disk
 * before it is accepted, and nothing is printed or created here, so the caller acts on the
 * outcome.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace bruneld {

namespace {

// The toolkit's own options that take a value, and those that do not; the application object
// removes them from its arguments.
const char *const kToolkitValueOptions[] = {"platform",      "platformpluginpath",
                                            "platformtheme", "plugin",
                                            "display",       "qwindowgeometry",
                                            "qwindowtitle",  "qwindowicon",
                                            "style",         "stylesheet",
                                            "session",       "name",
                                            "title",         "geometry"};
const char *const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Why the folder cannot hold the run's files, "" when it can. Nothing is created here: the
// nearest folder that exists must be a writable folder.
QString unusableDataFolder(const QString &folder)
{
    // A file at the folder's own path is told apart first, since the caller's message already
    // names that path; a file higher up is named below.
    QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("it is not a folder");
    QString existing = folder;
    // Climbs one level at a time: for /home/a/new/run with only /home/a present, it stops at
    // /home/a, and that folder's rights decide. A root is its own parent, so the check on the
    // parent ends the loop when even the root is missing.
    while (!QFileInfo(existing).exists()) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return QStringLiteral("no part of it exists");
        existing = parent;
    }
    const QFileInfo nearest(existing);
    if (!nearest.isDir())
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(existing));
    if (!nearest.isWritable())
        return existing == folder ? QStringLiteral("it cannot be written")
                                  : QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(existing));
    return {};
}

QString helpText()
{
    return QStringLiteral("Usage: bruneld [options]\n"
                          "Turns a phone into a touch control deck for this PC (the host), or stands for the "
                          "phone on a desktop.\n\n"
                          "Options:\n"
                          "  --role=mobile    Start the phone role instead of the host (--role=host: the host).\n"
                          "  --data-dir=DIR   Keep the data, settings and log of this run in DIR (created when "
                          "missing)\n"
                          "                   instead of the user's folders.\n"
                          "  -h, --help       Print this help and end.\n"
                          "  -v, --version    Print the version and end.\n");
}

// Leaves run unset, which is what tells the caller not to start.
CommandLineOutcome mistake(const QString &why)
{
    return {.text = QStringLiteral("bruneld: %1\nTry 'bruneld --help' for the options.\n").arg(why),
            .exitCode = kUsageExitCode};
}

} // namespace

QString programVersion()
{
    return QStringLiteral("1.0.1");
}

CommandLineOutcome parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // -platform and --platform alike, as the toolkit reads its options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption role(QStringLiteral("role"), QString(), QStringLiteral("ROLE"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
    parser.addOptions({help, version, role, dataDir});
    // The values are not read here. Each option must still be declared as taking one: otherwise
    // the "offscreen" of "-platform offscreen" would count as a positional argument and be refused
    // below.
    for (const char *name : kToolkitValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE")));
    for (const char *name : kToolkitFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    // parse() only reports a failure, where process() would print and end the program itself. An
    // unknown option is a mistake even next to --help.
    if (!parser.parse(arguments))
        return mistake(parser.errorText());
    if (parser.isSet(help))
        return {.text = helpText(), .exitCode = 0};
    if (parser.isSet(version))
        return {.text = QStringLiteral("bruneld %1\n").arg(programVersion()), .exitCode = 0};
    if (!parser.positionalArguments().isEmpty())
        return mistake(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));

    CommandLine line;
    // Without --role, or with "host", the default of CommandLine stands. The comparison is exact,
    // so "Mobile" is refused.
    if (parser.isSet(role)) {
        const QString value = parser.value(role);
        if (value == QLatin1String("mobile"))
            line.role = PlatformRole::mobileController;
        else if (value != QLatin1String("host"))
            return mistake(QStringLiteral("unknown role '%1' (host or mobile)").arg(value));
    }
    if (parser.isSet(dataDir)) {
        // An unset variable in a script gives "--data-dir=": never the user's own folders then.
        const QString value = parser.value(dataDir).trimmed();
        if (value.isEmpty())
            return mistake(QStringLiteral("--data-dir needs a folder"));
        // Made absolute against the current directory, so a later change of directory cannot move
        // the data: "../deck/" given in /home/a becomes /home/deck.
        const QString folder = QDir::cleanPath(QDir(value).absolutePath());
        if (const QString why = unusableDataFolder(folder); !why.isEmpty())
            return mistake(
                QStringLiteral("cannot use the data folder %1: %2").arg(QDir::toNativeSeparators(folder), why));
        line.dataFolder = folder;
    }
    return {.run = line};
}

} // namespace bruneld
