#pragma once

#include "platform/host/app_icon_extractor.h"

#include <QString>

namespace bruneld {

// The tests' way to the folder the extractor writes its icons to.
struct AppIconExtractorParts
{
    static QString iconFolder(const AppIconExtractor &extractor) { return extractor.iconFolder(); }
};

} // namespace bruneld
