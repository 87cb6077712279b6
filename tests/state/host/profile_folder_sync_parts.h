#pragma once

#include "state/host/profile_folder_sync.h"

#include <set>
#include <string>

namespace bruneld {

// The tests' way to the ids of the profiles that came from the folder.
struct ProfileFolderSyncParts
{
    static const std::set<std::string> &folderProfileIds(const ProfileFolderSync &sync)
    {
        return sync.folderProfileIds();
    }
};

} // namespace bruneld
