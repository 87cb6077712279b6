#pragma once

// Reading a file whose path came from outside (a folder the user fills, a file dialog): only a
// regular file, after following links, and only up to a size bound. A FIFO, a device or a socket
// behind the name is refused without a blocking open, so it can neither hold the reader nor feed
// it without end; a larger file is refused before its content is read.
//
// Blocking (the disk): call it on a worker thread. Safe from any thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <string>

namespace bruneld {

enum class RegularFileFailure {
    none,
    missing,    // no such file, or a link that leads nowhere (a loop, a dangling link)
    notRegular, // a folder, FIFO, device or socket
    tooLarge,   // more than the bound
    unreadable, // no permission, an input/output error
};

// Where a name leads, looked at without opening it: none, missing or notRegular.
RegularFileFailure regularFileCheck(const QString &path);

struct RegularFileRead
{
    QByteArray bytes{};
    RegularFileFailure failure = RegularFileFailure::none;
    // The system's words for an unreadable file; "" otherwise.
    std::string error{};
};

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes);

// "not a regular file", "larger than N bytes", the system's words: for a log line.
std::string regularFileFailureText(const RegularFileRead &read, qint64 maxBytes);

} // namespace bruneld
