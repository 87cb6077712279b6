/*
 * Sorts file names into pictures, videos and other files by their ending alone, without opening
 * the file. The classification reads the same two suffix lists that can be handed to
 * fileDialogPatterns, so an ending added to a list counts in both places.
 */
#include "shared/media/media_file_types.h"

namespace bruneld {

const QStringList &imageFileSuffixes()
{
    static const QStringList suffixes{QStringLiteral(".png"),  QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                      QStringLiteral(".webp"), QStringLiteral(".gif"), QStringLiteral(".bmp"),
                                      QStringLiteral(".heic")};
    return suffixes;
}

const QStringList &videoFileSuffixes()
{
    static const QStringList suffixes{QStringLiteral(".mp4"),  QStringLiteral(".mov"), QStringLiteral(".m4v"),
                                      QStringLiteral(".webm"), QStringLiteral(".avi"), QStringLiteral(".mkv")};
    return suffixes;
}

QString mediaTypeForFileName(const QString &name)
{
    // The suffixes are lower case, so lowering the name once makes the match ignore case:
    // "IMG_1.JPG" ends with ".jpg" and gives "image".
    const QString lower = name.toLower();
    const auto endsWithAny = [&](const QStringList &suffixes) {
        for (const QString &suffix : suffixes)
            if (lower.endsWith(suffix))
                return true;
        return false;
    };
    if (endsWithAny(imageFileSuffixes()))
        return QStringLiteral("image");
    if (endsWithAny(videoFileSuffixes()))
        return QStringLiteral("video");
    return QStringLiteral("file");
}

QString fileDialogPatterns(const QStringList &suffixes)
{
    QStringList patterns;
    for (const QString &suffix : suffixes) {
        // ".png" becomes "*.png *.PNG" in the joined text; an empty list gives an empty string.
        patterns << QLatin1Char('*') + suffix;
        // Cameras often write upper-case names; some file systems match case-sensitively.
        patterns << QLatin1Char('*') + suffix.toUpper();
    }
    return patterns.join(QLatin1Char(' '));
}

} // namespace bruneld
