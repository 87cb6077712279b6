/*
 * Builds the desktop in the constructor, so a test only has to keep an AppIconDesktop alive while
 * it asks for icons. Each picture is one solid colour, so middleOf can tell from a single pixel
 * which icon was found. Qt's icon theme is shared by the whole process, so two desktops alive at
 * once have to go in the reverse order of their making.
 */
#pragma once

// A desktop in a temporary folder: an icon theme "fixture" with one 64 px app icon, and an XDG
// applications folder whose entries point programs at icons. Installs the theme for the test
// and puts Qt's own back afterwards.

#include "platform/host/xdg_app_icon_source.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

namespace bruneld::test {

class AppIconDesktop
{
public:
    // Notes Qt's theme before the body replaces it, for the destructor to put back.
    AppIconDesktop() : m_themeName(QIcon::themeName()), m_searchPaths(QIcon::themeSearchPaths())
    {
        const QDir root(m_folder.path());
        root.mkpath(QStringLiteral("icons/fixture/64x64/apps"));
        root.mkpath(QStringLiteral("xdg/applications/sub"));
        root.mkpath(QStringLiteral("pictures"));
        write(QStringLiteral("icons/fixture/index.theme"),
              "[Icon Theme]\nName=Fixture\nDirectories=64x64/apps\n\n[64x64/apps]\nSize=64\nType=Fixed\n");
        save(QStringLiteral("icons/fixture/64x64/apps/fixture-editor.png"), Qt::red);
        save(QStringLiteral("pictures/blue.png"), Qt::blue);
        save(QStringLiteral("pictures/green.png"), Qt::green);
        // Icon[de] comes before the plain Icon and names no icon of the theme, so a reader that
        // takes the localised key finds nothing.
        write(QStringLiteral("xdg/applications/fixture-editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Fixture Editor\nName[ja]=エディタ\n"
              "Exec=/opt/fixture/bin/fixture-editor %F\nIcon[de]=nothing\nIcon=fixture-editor\n");
        // The first word of Exec is sh, so TryExec is what names other-tool as the program.
        write(QStringLiteral("xdg/applications/sub/other.desktop"),
              ("[Desktop Entry]\nType=Application\nExec=sh -c other-tool\nTryExec=other-tool\nIcon="
               + picture(QStringLiteral("blue.png")) + "\n")
                  .toUtf8());
        // Cut at its first space, this Exec would give /opt/My and not quoted-app.
        write(QStringLiteral("xdg/applications/quoted.desktop"),
              ("[Desktop Entry]\nExec=\"/opt/My Apps/quoted-app\" --new\nIcon=" + picture(QStringLiteral("green.png"))
               + "\n")
                  .toUtf8());
        // A program named only in another group is no match.
        write(QStringLiteral("xdg/applications/actions.desktop"),
              "[Desktop Entry]\nExec=main-tool\nIcon=fixture-editor\n\n[Desktop Action new]\nExec=action-only\n");
        // Lies outside xdg/applications, so it is reached by its own path and not by a search for
        // a program.
        write(QStringLiteral("launcher.desktop"), "[Desktop Entry]\nExec=unrelated\nIcon=fixture-editor\n");
        QIcon::setThemeSearchPaths({root.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("fixture"));
    }
    ~AppIconDesktop()
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
    }

    std::vector<std::string> applicationFolders() const
    {
        return {QDir(m_folder.path()).filePath(QStringLiteral("xdg/applications")).toStdString()};
    }
    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }
    QString picture(const QString &name) const { return path(QStringLiteral("pictures/") + name); }

private:
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(path(name));
        // A fatal assertion needs a function that returns void, which a constructor is not. It
        // leaves this helper only; the constructor carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void save(const QString &name, Qt::GlobalColor color)
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(path(name)));
    }

    QTemporaryDir m_folder;
    QString m_themeName;
    QStringList m_searchPaths;
};

// The colour at the middle of an icon's pixels.
inline QColor middleOf(const AppIconPixels &pixels)
{
    // For 64 by 64 this is 32 * 64 + 32 = 2080. A list too short for its size makes at() throw.
    const std::size_t middle =
        std::size_t(pixels.height / 2) * std::size_t(pixels.width) + std::size_t(pixels.width / 2);
    return QColor::fromRgba(pixels.argb.at(middle));
}

} // namespace bruneld::test
