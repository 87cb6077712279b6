/*
 * Turns a name sent by the phone into a plain file name and claims a new file under it. A raw name
 * is cut to its last path piece, has its unsafe characters replaced, is shortened, loses trailing
 * dots and spaces, and gets a prefix if it would still clash. The order matters, because later
 * steps repair what earlier ones can leave behind. Nothing is kept between calls; the time is
 * passed in and serves only the fallback names and the last suffix tried.
 */
#include "state/host/received_file_names.h"

#include "domain/json_values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cctype>

namespace bruneld {
namespace {

bool isReserved(char c)
{
    static constexpr std::string_view reserved = "<>:\"/\\|?*";
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
    // count as below 0x20 and accented letters would turn into underscores.
    return static_cast<unsigned char>(c) < 0x20 || reserved.find(c) != std::string_view::npos;
}

bool isUtf8Continuation(char c)
{
    // Continuation bytes have the form 10xxxxxx: 0xA9 masked gives 0x80, while the lead byte 0xC3
    // gives 0xC0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts to at most `bytes` without splitting a UTF-8 sequence.
std::string cutUtf8(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return std::string(text);
    std::size_t end = bytes;
    // text[end] is the first byte to be dropped. If it continues a sequence, the cut moves back to
    // the lead byte, which is dropped too: "aé" (61 C3 A9) cut to 2 bytes steps from A9 to C3 and
    // keeps "a".
    while (end > 0 && isUtf8Continuation(text[end]))
        --end;
    return std::string(text.substr(0, end));
}

// Splits at the last dot unless that dot starts the name (".env" has no extension).
std::pair<std::string, std::string> splitExtension(const std::string &name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, std::string()};
    // The extension keeps its dot, so the two parts joined give the name again: "a.tar.gz" becomes
    // "a.tar" and ".gz".
    return {name.substr(0, dot), name.substr(dot)};
}

std::string shortened(const std::string &name)
{
    if (name.size() <= maxReceivedFileNameBytes)
        return name;
    auto [stem, extension] = splitExtension(name);
    // An absurdly long "extension" is no extension worth keeping.
    if (extension.size() > 32)
        return cutUtf8(name, maxReceivedFileNameBytes);
    // The extension is at most 32 bytes here, so the subtraction cannot wrap. A 250-byte name
    // ending in ".jpeg" keeps up to 195 bytes of stem.
    return cutUtf8(stem, maxReceivedFileNameBytes - extension.size()) + extension;
}

// Windows strips trailing dots and spaces, so "a." would be saved as "a" and "..." would
// name the folder itself; they become "_" instead.
std::string withoutTrailingDotsOrSpaces(std::string name)
{
    for (auto it = name.rbegin(); it != name.rend() && (*it == '.' || *it == ' '); ++it)
        *it = '_';
    return name;
}

std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    // Taken as unsigned char because std::toupper is undefined for negative values other than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// CON, NUL, COM1 ... name devices on Windows whatever their extension ("nul.txt" too).
bool isWindowsDeviceName(std::string_view name)
{
    auto base = name.substr(0, name.find('.'));
    // "nul .txt" leaves "nul " as its base, which matches only once the space is gone.
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    const std::string upper = asciiUpper(base);
    static constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(plain.begin(), plain.end(), upper) != plain.end())
        return true;
    // COM1 to COM9 match; COM0 fails the digit test and COM10 the size test, which also keeps
    // upper[3] in range.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1'
           && upper[3] <= '9';
}

std::string millisecondsText(TimePoint now)
{
    return std::to_string(toEpochMs(now));
}

} // namespace

std::string replaceUnsafeFileNameCharacters(std::string_view text)
{
    std::string safe(text);
    std::replace_if(safe.begin(), safe.end(), isReserved, '_');
    return trimmed(safe);
}

std::string safeReceivedFileName(std::string_view name, TimePoint now)
{
    const std::string whole = trimmed(name);
    const auto lastSeparator = whole.find_last_of("\\/");
    const std::string_view lastPiece = lastSeparator == std::string::npos
                                           ? std::string_view(whole)
                                           : std::string_view(whole).substr(lastSeparator + 1);
    std::string safe = replaceUnsafeFileNameCharacters(lastPiece);
    // Three or more dots get past this test and become underscores below.
    if (safe.empty() || safe == "." || safe == "..")
        return "received-" + millisecondsText(now) + ".bin";
    // Shortening goes first, since a cut can leave a dot or space at the new end.
    safe = withoutTrailingDotsOrSpaces(shortened(safe));
    if (isWindowsDeviceName(safe) || safe.starts_with(incomingTransferTempPrefix))
        safe.insert(0, "_");
    return safe;
}

std::string defaultReceivedFileName(std::string_view mediaType, TimePoint now)
{
    const std::string_view extension = mediaType == "image" ? "png" : mediaType == "video" ? "mp4" : "bin";
    return "received-" + millisecondsText(now) + "." + std::string(extension);
}

std::unique_ptr<QFile> claimUniqueReceivedFile(const QString &folder, const std::string &name, TimePoint now)
{
    const QDir dir(folder);
    // Only "already exists" moves on to the next name; any other failure is the answer.
    auto tryClaim = [&](const std::string &candidate) -> std::unique_ptr<QFile> {
        auto file = std::make_unique<QFile>(dir.filePath(QString::fromStdString(candidate)));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file;
        // QFileInfo::exists follows links and says no for a dangling one, which still occupies the
        // name; hence the second test.
        if (QFileInfo::exists(file->fileName()) || QFileInfo(file->fileName()).isSymLink())
            return nullptr;
        throw TransferError(QStringLiteral("Cannot create %1: %2")
                                .arg(QDir::toNativeSeparators(file->fileName()), file->errorString())
                                .toStdString());
    };
    if (auto file = tryClaim(name))
        return file;
    // The number goes before the extension, so "photo.jpg" becomes "photo-1.jpg" and keeps its
    // type; ".env" becomes ".env-1".
    const auto [stem, extension] = splitExtension(name);
    for (int i = 1; i <= 999; ++i) {
        if (auto file = tryClaim(stem + "-" + std::to_string(i) + extension))
            return file;
    }
    if (auto file = tryClaim(stem + "-" + millisecondsText(now) + extension))
        return file;
    throw TransferError("No free file name for " + name);
}

} // namespace bruneld
