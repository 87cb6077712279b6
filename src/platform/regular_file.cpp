#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bruneld {

#ifdef Q_OS_UNIX

namespace {

RegularFileFailure failureOfStat(int error)
{
    return error == ENOENT || error == ELOOP || error == ENOTDIR ? RegularFileFailure::missing
                                                                 : RegularFileFailure::unreadable;
}

// Closes the descriptor when the read ends, however it ends.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

RegularFileFailure regularFileCheck(const QString &path)
{
    struct stat status
    {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return failureOfStat(errno);
    return S_ISREG(status.st_mode) ? RegularFileFailure::none : RegularFileFailure::notRegular;
}

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes)
{
    RegularFileRead read;
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {};
    if (::stat(name.constData(), &status) != 0) {
        read.failure = failureOfStat(errno);
        read.error = std::strerror(errno);
        return read;
    }
    // Not opened at all: opening a FIFO for reading waits for a writer.
    if (!S_ISREG(status.st_mode)) {
        read.failure = RegularFileFailure::notRegular;
        return read;
    }
    // Non-blocking, and checked again on the open descriptor: the name may have been replaced
    // by a FIFO or a device since the look above.
    Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        read.failure = failureOfStat(errno);
        read.error = std::strerror(errno);
        return read;
    }
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        read.failure = RegularFileFailure::notRegular;
        return read;
    }
    if (status.st_size > maxBytes) {
        read.failure = RegularFileFailure::tooLarge;
        return read;
    }
    // One byte more than the bound tells a file that grew meanwhile.
    read.bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype got = 0;
    while (got < read.bytes.size()) {
        const ssize_t n = ::read(file.fd, read.bytes.data() + got, std::size_t(read.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read.failure = RegularFileFailure::unreadable;
            read.error = std::strerror(errno);
            read.bytes.clear();
            return read;
        }
        if (n == 0)
            break;
        got += n;
        if (got > maxBytes) {
            read.failure = RegularFileFailure::tooLarge;
            read.bytes.clear();
            return read;
        }
        if (got == read.bytes.size())
            read.bytes.resize(std::min<qsizetype>(read.bytes.size() * 2, qsizetype(maxBytes) + 1));
    }
    read.bytes.resize(got);
    return read;
}

#else

RegularFileFailure regularFileCheck(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return RegularFileFailure::missing;
    return info.isFile() ? RegularFileFailure::none : RegularFileFailure::notRegular;
}

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes)
{
    RegularFileRead read;
    read.failure = regularFileCheck(path);
    if (read.failure != RegularFileFailure::none)
        return read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.failure = RegularFileFailure::unreadable;
        read.error = file.errorString().toStdString();
        return read;
    }
    if (file.size() > maxBytes) {
        read.failure = RegularFileFailure::tooLarge;
        return read;
    }
    read.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        read.failure = RegularFileFailure::unreadable;
        read.error = file.errorString().toStdString();
        read.bytes.clear();
    } else if (read.bytes.size() > maxBytes) {
        read.failure = RegularFileFailure::tooLarge;
        read.bytes.clear();
    }
    return read;
}

#endif

std::string regularFileFailureText(const RegularFileRead &read, qint64 maxBytes)
{
    switch (read.failure) {
    case RegularFileFailure::none:
        return {};
    case RegularFileFailure::missing:
        return read.error.empty() ? "no such file" : read.error;
    case RegularFileFailure::notRegular:
        return "not a regular file";
    case RegularFileFailure::tooLarge:
        return "larger than " + std::to_string(maxBytes) + " bytes";
    case RegularFileFailure::unreadable:
        break;
    }
    return read.error.empty() ? "cannot be read" : read.error;
}

} // namespace bruneld
