/*
 * Finds the icon of a program on a Linux desktop by reading desktop entries, and returns it as
 * plain ARGB pixels. iconFor() tries three sources in turn: the path itself when it is a desktop
 * entry, then the entries in the application folders that start a program of the same file name,
 * and last the icon the desktop gives the file's type. An entry whose icon cannot be loaded does
 * not end the search. Each hit goes through iconNamed() and pixelsOf(), so results share one
 * format and size limit.
 */
#include "platform/host/xdg_app_icon_source.h"

#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QStandardPaths>

#include <optional>

namespace bruneld {
namespace {

// Desktop entries are a few kilobytes; anything far larger is no desktop entry.
constexpr qint64 maxDesktopEntryBytes = 256 * 1024;
// An application folder holds a few hundred entries; this bounds a lookup in a strange one.
constexpr int maxDesktopEntries = 5000;

// Values as written in the file; a key that is absent leaves its string empty, which callers treat
// as no match.
struct DesktopEntry
{
    QString icon;
    QString exec;
    QString tryExec;
};

// The unlocalised keys of the [Desktop Entry] group.
std::optional<DesktopEntry> readDesktopEntry(const QString &file)
{
    QFile in(file);
    // The size is tested before opening, so an oversized file is not read at all.
    if (in.size() > maxDesktopEntryBytes || !in.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches reading on or off, so the Icon or Exec of a later group
            // such as "[Desktop Action new]" cannot replace the main one.
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without "=" and lines starting with it have no key and are skipped.
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Keys are compared whole, so "Icon[de]" and "#Icon" are ignored; if a key is repeated,
        // the last value stays.
        if (key == QStringLiteral("Icon"))
            entry.icon = value;
        else if (key == QStringLiteral("Exec"))
            entry.exec = value;
        else if (key == QStringLiteral("TryExec"))
            entry.tryExec = value;
    }
    return entry;
}

// The program an Exec line starts: its first word, quotes removed.
QString programOf(const QString &exec)
{
    const QString text = exec.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), 1);
        // For "/opt/a b/run" in quotes followed by %U, the closing quote is at index 13, so 12
        // characters from index 1 give /opt/a b/run. Without a closing quote, -1 takes the rest of
        // the text.
        return text.mid(1, end < 0 ? -1 : end - 1);
    }
    return text.section(QLatin1Char(' '), 0, 0);
}

// An Icon value: an absolute file, else a name in the icon theme.
QIcon iconNamed(const QString &value)
{
    if (value.isEmpty())
        return {};
    if (QFileInfo(value).isAbsolute())
        return QFileInfo::exists(value) ? QIcon(value) : QIcon();
    return QIcon::fromTheme(value);
}

// The pixmap may come in another size than asked for, so it is scaled to fit the iconSize square
// with its proportions kept: one twice as high as wide ends up iconSize high and half as wide.
// ARGB32 gives the non-premultiplied alpha that AppIconPixels requires.
std::optional<AppIconPixels> pixelsOf(const QIcon &icon)
{
    if (icon.isNull())
        return std::nullopt;
    const QImage image = icon.pixmap(XdgAppIconSource::iconSize, XdgAppIconSource::iconSize)
                             .toImage()
                             .scaled(XdgAppIconSource::iconSize, XdgAppIconSource::iconSize, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    AppIconPixels pixels{image.width(), image.height(), {}};
    pixels.argb.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        pixels.argb.insert(pixels.argb.end(), row, row + image.width());
    }
    return pixels;
}

} // namespace

XdgAppIconSource::XdgAppIconSource(std::vector<std::string> applicationFolders)
    : m_folders(std::move(applicationFolders))
{
}

std::optional<AppIconPixels> XdgAppIconSource::iconFor(const std::string &path)
{
    const QString file = QString::fromStdString(path);
    if (file.isEmpty())
        return std::nullopt;
    const QFileInfo info(file);
    // A desktop entry names its icon directly. If it cannot be read or its icon does not load, the
    // search goes on below as for any other file.
    if (info.suffix() == QStringLiteral("desktop")) {
        if (const auto entry = readDesktopEntry(file)) {
            if (auto pixels = pixelsOf(iconNamed(entry->icon)))
                return pixels;
        }
    }
    const QString program = info.fileName();
    // Counts over all folders together, so the limit bounds the whole lookup and not each folder.
    int seen = 0;
    // A path ending in a slash has no file name. Searching with an empty name would match entries
    // that lack Exec or TryExec, so the folders are skipped.
    for (const std::string &folder : program.isEmpty() ? std::vector<std::string>{} : m_folders) {
        QDirIterator entries(QString::fromStdString(folder), {QStringLiteral("*.desktop")}, QDir::Files,
                             QDirIterator::Subdirectories);
        QStringList files;
        while (entries.hasNext() && seen < maxDesktopEntries) {
            files << entries.next();
            ++seen;
        }
        // Directory order is the file system's; the first entry by name wins.
        files.sort();
        for (const QString &candidate : std::as_const(files)) {
            const auto entry = readDesktopEntry(candidate);
            if (!entry || entry->icon.isEmpty())
                continue;
            // Only file names are compared, so /usr/bin/foo is found by "Exec=foo %U" as well as
            // by an entry with a full path.
            if (QFileInfo(programOf(entry->exec)).fileName() == program
                || QFileInfo(entry->tryExec).fileName() == program) {
                if (auto pixels = pixelsOf(iconNamed(entry->icon)))
                    return pixels;
            }
        }
    }
    // The type icon is given for existing files only; a bare program name can still have matched
    // an entry above.
    if (!info.exists())
        return std::nullopt;
    return pixelsOf(QFileIconProvider().icon(info));
}

std::unique_ptr<AppIconSource> createAppIconSource()
{
    // Qt lists the locations from high to low priority, and iconFor() searches them in this order,
    // so a user's own entry is preferred to a system-wide one.
    std::vector<std::string> folders;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        folders.push_back(folder.toStdString());
    return std::make_unique<XdgAppIconSource>(std::move(folders));
}

} // namespace bruneld
