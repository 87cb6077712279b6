/*
 * Builds a display name from the user and machine names. The one-argument overload gathers both
 * from the system and passes them to the three-argument one, which cleans, joins and shortens
 * them. The fallback is returned as given, neither cleaned nor cut.
 */
#include "platform/phone/device_name.h"

#include <QString>
#include <QSysInfo>
#include <QtGlobal>

namespace bruneld {

namespace {

// Tabs and line breaks count as control characters, so they vanish before simplified() can turn
// them into spaces: "a\tb" becomes "ab". Surrogates are in neither category and pass through
// intact.
QString cleaned(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format && c != QChar::LineSeparator
            && c != QChar::ParagraphSeparator)
            out += c;
    return out.simplified();
}

} // namespace

std::string deviceDisplayName(const std::string &userName, const std::string &machineName, const std::string &fallback)
{
    const QString user = cleaned(QString::fromStdString(userName));
    QString machine = cleaned(QString::fromStdString(machineName));
    // "localhost" names no machine in particular.
    if (machine.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
        || machine.startsWith(QStringLiteral("localhost."), Qt::CaseInsensitive))
        machine.clear();
    // "ann" and "box" give "ann@box"; "ann" with "localhost" gives just "ann".
    QString name =
        !user.isEmpty() && !machine.isEmpty() ? user + QLatin1Char('@') + machine : (user.isEmpty() ? machine : user);
    if (name.isEmpty())
        return fallback;
    // The length counts UTF-16 units. If unit 63 opens a surrogate pair, the cut falls at 63
    // rather than 64.
    if (name.size() > kMaxDeviceNameLength) {
        // Never half of a surrogate pair.
        const int cut =
            name.at(kMaxDeviceNameLength - 1).isHighSurrogate() ? kMaxDeviceNameLength - 1 : kMaxDeviceNameLength;
        name.truncate(cut);
    }
    return name.toStdString();
}

std::string deviceDisplayName(const std::string &fallback)
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME"); // Windows
    return deviceDisplayName(user.toStdString(), QSysInfo::machineHostName().toStdString(), fallback);
}

} // namespace bruneld
