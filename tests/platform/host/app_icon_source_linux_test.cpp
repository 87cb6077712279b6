/*
 * Asks the XDG icon source about paths on the fixture desktop and tells by the colour which icon
 * came back. Each table row is one way to find an icon, or one case that has none.
 */
#include "platform/host/xdg_app_icon_source.h"

#include "platform/host/app_icon_fixture.h"

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

TEST(XdgAppIconSource, FindsTheDesktopsIconForAProgram)
{
    AppIconDesktop desktop;
    XdgAppIconSource source(desktop.applicationFolders());
    EXPECT_FALSE(source.runsOnWorker());
    // A row without a colour expects no icon. Programs match by file name, not by folder:
    // /usr/local/bin/fixture-editor finds the entry whose Exec is /opt/fixture/bin/fixture-editor.
    const struct
    {
        const char *name;
        QString path;
        std::optional<QColor> colour;
    } rows[] = {
        {"a .desktop file's own Icon, by theme name", desktop.path(QStringLiteral("launcher.desktop")),
         QColor(Qt::red)},
        {"Exec program with arguments, by theme name", QStringLiteral("/usr/local/bin/fixture-editor"),
         QColor(Qt::red)},
        {"TryExec, an absolute icon file, in a subfolder", QStringLiteral("/home/u/bin/other-tool"), QColor(Qt::blue)},
        {"a quoted Exec program with a space", QStringLiteral("C:/x/quoted-app"), QColor(Qt::green)},
        {"an Exec only in an action group", QStringLiteral("/usr/bin/action-only"), std::nullopt},
        {"no entry and no file", QStringLiteral("/nowhere/unknown-program"), std::nullopt},
        {"a missing folder path without a name", QStringLiteral("/nowhere/"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const auto &row : rows) {
        const auto pixels = source.iconFor(row.path.toStdString());
        // Fatal, so the lines below never read pixels or a colour that is not there.
        ASSERT_EQ(pixels.has_value(), row.colour.has_value()) << row.name;
        if (!pixels)
            continue;
        EXPECT_EQ(pixels->width, 64) << row.name;
        EXPECT_EQ(pixels->height, 64) << row.name;
        // One value per pixel without padding, 4096 in all, which middleOf relies on.
        EXPECT_EQ(pixels->argb.size(), 64u * 64u) << row.name;
        EXPECT_EQ(middleOf(*pixels), *row.colour) << row.name;
    }
}

} // namespace
} // namespace bruneld::test
