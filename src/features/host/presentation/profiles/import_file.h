#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

namespace bruneld {

// Profile files are small; anything larger is refused before it is read into memory.
constexpr qint64 maxImportFileBytes = 16 * 1024 * 1024;

// A file read off the GUI thread: its bytes, or why it could not be read.
struct ReadFile
{
    std::string text{};
    std::string failure{};
};

// Blocking; run it on a worker. Only regular files: a FIFO or device would never end.
ReadFile readImportFile(const QString &path);

} // namespace bruneld
