#pragma once

// Which file names count as pictures and videos: the phone's pickers filter by these and its
// uploads name their media type by them.

#include <QString>
#include <QStringList>

namespace bruneld {

// Lower-case endings with their dot.
const QStringList &imageFileSuffixes();
const QStringList &videoFileSuffixes();

// "image", "video" or "file", by the name's ending in any case.
QString mediaTypeForFileName(const QString &name);

// Name filters for a file dialog, such as "*.png *.jpg".
QString fileDialogPatterns(const QStringList &suffixes);

} // namespace bruneld
