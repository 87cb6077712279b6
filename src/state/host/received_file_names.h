#pragma once

// File names for uploads from the phone. Every name that comes from the phone goes through
// here before it touches the file system, so it can only ever name a plain file directly
// inside the receive folder, on Windows as well as here.

#include "domain/epoch_time.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class QFile;

namespace bruneld {

// A file step of an upload failed; the text is what the phone and the log are told.
class TransferError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Prefix of the temporary files of chunked uploads; received names never start with it, so
// removing a stale temporary file can never hit a file the user received.
inline constexpr std::string_view incomingTransferTempPrefix = ".bruneld-transfer-";

// Reserved characters (< > : " / \ | ? *) and control characters replaced by "_", trimmed.
std::string replaceUnsafeFileNameCharacters(std::string_view text);

// The last path piece of the name, made safe: no separators, reserved or control characters,
// never "", "." or ".." (those become "received-<ms>.bin"), no trailing dots or spaces, no
// Windows device name, at most maxReceivedFileNameBytes of UTF-8.
std::string safeReceivedFileName(std::string_view name, TimePoint now);

// "received-<ms>." and png for "image", mp4 for "video", bin for anything else.
std::string defaultReceivedFileName(std::string_view mediaType, TimePoint now);

// Room is left below the usual 255-unit limit for a "-<ms>" suffix and a "_" prefix.
inline constexpr std::size_t maxReceivedFileNameBytes = 200;

// Creates a new empty file in the folder under the name, or when that exists under
// stem-1..stem-999 + extension, then stem-<ms> + extension. The name is claimed by an
// exclusive create, so an existing file is never opened, truncated or replaced. Returns the
// file open for writing; throws TransferError when no name can be claimed.
std::unique_ptr<QFile> claimUniqueReceivedFile(const QString &folder, const std::string &name, TimePoint now);

} // namespace bruneld
