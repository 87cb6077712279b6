#pragma once

// Files of the Profiles folder that the host left out for a bound, as the screens are told once.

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
