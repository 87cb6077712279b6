#include "app/app_fonts.h"

#include "shared/log.h"

#include <QDirIterator>
#include <QFontDatabase>

namespace bruneld {

QStringList loadAppFonts()
{
    static const QStringList families = [] {
        QStringList loaded;
        QDirIterator fonts(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
        while (fonts.hasNext()) {
            const QString path = fonts.next();
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                logLine("App", "Could not load the font " + path.toStdString());
                continue;
            }
            for (const QString &family : QFontDatabase::applicationFontFamilies(id))
                if (!loaded.contains(family))
                    loaded.append(family);
        }
        if (loaded.isEmpty())
            logLine("App", "No embedded fonts found; using the system's fonts");
        return loaded;
    }();
    return families;
}

} // namespace bruneld
