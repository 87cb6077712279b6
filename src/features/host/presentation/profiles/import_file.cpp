/*
 * Reads an import file through the bounded regular-file reader and returns either its bytes or the
 * failure's text, never both.
 */
#include "features/host/presentation/profiles/import_file.h"

#include "platform/regular_file.h"

namespace bruneld {

ReadFile readImportFile(const QString &path)
{
    const RegularFileRead read = readRegularFile(path, maxImportFileBytes);
    if (read.failure != RegularFileFailure::none)
        return {.failure = regularFileFailureText(read, maxImportFileBytes)};
    return {.text = read.bytes.toStdString()};
}

} // namespace bruneld
