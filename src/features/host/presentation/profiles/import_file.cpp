#include "features/host/presentation/profiles/import_file.h"

#include <QFile>
#include <QFileInfo>

namespace bruneld {

ReadFile readImportFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return {.failure = "not a regular file"};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {.failure = file.errorString().toStdString()};
    const std::string tooLarge = "larger than " + std::to_string(maxImportFileBytes) + " bytes";
    if (file.size() > maxImportFileBytes)
        return {.failure = tooLarge};
    const QByteArray bytes = file.read(maxImportFileBytes + 1);
    if (bytes.size() > maxImportFileBytes)
        return {.failure = tooLarge};
    return {.text = bytes.toStdString()};
}

} // namespace bruneld
