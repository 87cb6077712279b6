#pragma once

// Files of the Profiles folder that the host left out (for a bound, or because they do not read),
// as the screens are told once.

#include <cstdint>
#include <string>
#include <vector>

namespace bruneld {

struct LeftOutProfileFile
{
    enum class Reason {
        notRegularFile, // a FIFO, a device, a socket (after following links)
        tooLarge,       // over kMaxProfileFileBytes
        tooManyFiles,   // beyond the first kMaxProfileFiles of the folder
        tooManyActions, // over kMaxProfileActions
        cannotRead,     // no permission, an input/output error
        notUtf8,        // another encoding (UTF-16, a byte-order mark), or bytes that are no UTF-8
        notProfile,     // not JSON, or no profile in it
    };
    std::string path{};
    Reason reason = Reason::notRegularFile;

    bool operator==(const LeftOutProfileFile &) const = default;
};

// The files newly left out by the last reload that left any out; the sequence grows with each,
// so a screen shows every notice once.
struct ProfileFolderNotice
{
    std::int64_t sequence = 0;
    std::vector<LeftOutProfileFile> files{};
};

} // namespace bruneld
