#pragma once

#include "infrastructure/persistence/mobile_storage.h"

#include <string>

namespace bruneld {

// The tests' way to the credential store's last error, and their wait for the profile files
// queued for the writer.
struct MobileStorageParts
{
    static const std::string &lastCredentialError(const MobileStorage &storage)
    {
        return storage.lastCredentialError();
    }
    static void flush(MobileStorage &storage) { storage.flush(); }
};

} // namespace bruneld
