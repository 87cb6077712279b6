#pragma once

// The tests' way into parts of icon_search_result_cell.h that no owner of it calls.

#include "features/host/presentation/action_editor/icons/icon_search_result_cell.h"

namespace bruneld {
struct IconSearchResultCellParts
{
    static bool pictureReady(const IconSearchResultCell &of) { return of.pictureReady(); }
    static bool showsBrokenMark(const IconSearchResultCell &of) { return of.showsBrokenMark(); }
};
} // namespace bruneld
