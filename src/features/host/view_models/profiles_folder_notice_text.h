#pragma once

// The bar that says, once, which files of the Profiles folder were left out and why.

#include "app/app_strings.h"
#include "state/host/profile_folder_notice.h"

#include <QString>

namespace bruneld {

// The first files by name with their reasons, then how many more; "" without files.
QString profilesFolderNoticeText(const ProfileFolderNotice &notice, const AppStrings &strings);

} // namespace bruneld
