#pragma once

// Which library groups the search text and the category chip let through, and under which
// category headings they show.

#include "features/host/view_models/action_templates.h"

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace bruneld {

class AppStrings;

inline constexpr const char *allActionCategories = "all";

struct ActionLibraryFilter
{
    struct Category
    {
        std::string id;
        std::vector<std::size_t> entries; // indices into the groups, in catalogue order
    };
    std::vector<std::string> chips; // "all", then each category in order of first occurrence
    std::vector<Category> shown;    // the passing groups by category; empty when none passes
};

// Title, description, category title (UI language) and each template's label, description and
// kind label, joined with blanks, in lower case.
QString actionLibrarySearchText(const ActionLibraryEntry &entry, const AppStrings &strings);

// `query` as typed (trimmed and lower-cased here); `category` a chip id.
ActionLibraryFilter filterActionLibrary(const std::vector<ActionLibraryEntry> &entries, const AppStrings &strings,
                                        const QString &query, const std::string &category);

} // namespace bruneld
