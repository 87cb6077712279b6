#include "app/app_fonts.h"

#include "shared/runtime/log.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QResource>

// Outside any namespace, as Qt's macro asks; it also keeps the fonts' object in the program.
static void initFontResources()
{
    Q_INIT_RESOURCE(bruneld_fonts);
}

namespace bruneld {

QStringList loadAppFonts()
{
    static const QStringList families = [] {
        initFontResources();
        QStringList loaded;
        QDirIterator fonts(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
        while (fonts.hasNext()) {
            const QString path = fonts.next();
            // addApplicationFont would read a copy of the file into memory; the resource is
            // already mapped with the program, so Qt can read it in place (it is never freed).
            const QResource resource(path);
            const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
                                        ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                                                  qsizetype(resource.size()))
                                        : resource.uncompressedData();
            const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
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
